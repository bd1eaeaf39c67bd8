// @ts-check
import { SURROGATE as SURROGATE_KIND, ownCopy } from '../mappings/mapping.js';
import { linkedEntry, mentionSurrogate, noteLinkable } from './linkage.js';
import { KEEP, PSEUDO, REDACT, actionDecider, linkContext } from './policy.js';
import { maskedText, spanRecord } from './output.js';

const SURROGATE_ATTEMPTS = 8;
// Texts shorter than this are searched whole for each new surrogate (the size of a large text).
const SEARCHED_WHOLE = 64 * 1024;

// Masks one text into `mapping`. Returns the masked text, the number of values replaced per
// type, the spans (the values found, with their offsets in `text`) when asked, and whether the
// mapping changed.
//
// `found` is the detector's list of { start, end, type, source, score? } over `text`.
export function maskText({ text, found, mapping, policy, surrogates, rules, includeSpans }) {
  const plan = new MaskPlan({ text, found, mapping, policy, surrogates, rules });
  plan.check(0, found.length);
  plan.judge(0, plan.size);
  plan.settle();
  plan.reserve(text);
  plan.prepare(0, plan.size);
  if (plan.wantsSurrogates) plan.gather(0, plan.size);
  plan.tally(0, plan.left.length);
  plan.promise();
  try {
    plan.decide(0, plan.left.length);
  } finally {
    plan.endPromise();
  }
  const { spans, surfaces } = plan;
  const result = {
    text: maskedText(text, spans, surfaces, 0, spans.length, 0),
    counts: plan.counts,
    changed: plan.changed,
  };
  if (includeSpans)
    result.spans = spans.map((span) => spanRecord(span, text.slice(span.start, span.end), span.start, span.end));
  return result;
}

// What each value of a text becomes, decided in steps so that a large text can be done a share
// at a time, in this order: `check` over every finding, `judge` over every span, `settle`,
// `reserve` over the whole text, `prepare` over every span, `gather` over every span when
// `wantsSurrogates`, `tally` over the values left (`left`), `promise`, then `decide` over the
// values left and `endPromise` however that ended. What the reply needs then is `spans` and their
// `surfaces` (null where a value stays as it is); `release` lets go of the rest.
//
// Per value the steps keep numbers in typed arrays, and a value the mapping already holds is
// settled as it is prepared: a large text has tens of thousands of values, and arrays of them
// grown one by one are allocated again and again, in memory touched for the first time.
export class MaskPlan {
  #end = 0; // where the last span taken in ends
  #gathered = 0; // values left that `gather` has taken

  constructor({ text, found, mapping, policy, surrogates, rules }) {
    this.text = text;
    this.found = found;
    this.mapping = mapping;
    this.surrogates = surrogates;
    this.spans = found;
    this.codeOf = codeDecider(policy, rules);
    this.actions = null; // an action code per span, made on the first `judge`
    this.surfaces = null;
    // The values the mapping held no entry for when prepared, by span, in order: only these
    // are decided; the others took the mapping's replacement as they were prepared.
    this.left = [];
    this.leftValues = [];
    // The values found in the text that the mapping does not hold, which no new surrogate may
    // equal; only gathered when some value may become a new surrogate (not when the mapping
    // already holds them all, as when a text is masked again).
    this.textValues = null;
    this.wantsSurrogates = false;
    this.counts = {};
    this.changed = false;
    this.distinct = null; // type -> the distinct values left of it, counted by `tally`
    this.grant = null; // the token numbers promised to this mask
    this.linkage = rules.linkage === true;
    // Values cut from a string are views into it; one kept by the mapping is copied so that the
    // mapping does not keep the text alive. A shared text's values are read out as strings of
    // their own.
    this.own = typeof text === 'string' ? ownCopy : (value) => value;
    this.read = reader(text);
  }

  // The detector promises sorted, non-overlapping spans inside the text; a finding that breaks
  // the promise is skipped rather than allowed to corrupt the output. The spans are the findings
  // themselves until one is skipped: only then are they copied.
  check(from, to) {
    const { found } = this;
    const length = this.text.length;
    for (let i = from; i < to; i++) {
      const s = found[i];
      const sound =
        s &&
        typeof s.type === 'string' &&
        s.type &&
        Number.isInteger(s.start) &&
        Number.isInteger(s.end) &&
        s.start >= this.#end &&
        s.end > s.start &&
        s.end <= length;
      if (!sound) {
        if (this.spans === found) this.spans = found.slice(0, i);
        continue;
      }
      if (this.spans !== found) this.spans.push(s);
      this.#end = s.end;
    }
  }

  judge(from, to) {
    const { spans, codeOf } = this;
    const actions = (this.actions ??= new Uint8Array(this.size));
    for (let i = from; i < to; i++) actions[i] = codeOf(spans[i].type);
  }

  settle() {
    this.actions ??= new Uint8Array(0);
    if (this.linkage) linkContext(this.spans, this.actions, KEEP_CODE, REDACT_CODE);
    this.surfaces = new Array(this.size);
  }

  get size() {
    return this.spans.length;
  }

  // Token shapes standing in `text` (or in a run of whole lines of it) are never issued.
  reserve(text) {
    if (this.mapping.reserveTokensIn(text)) this.changed = true;
  }

  // What the mapping holds for each value: its replacement, taken at once; a value it holds no
  // entry for is left to `decide`, with the value itself. A text masked again with its mapping
  // keeps none of its values (tens of thousands of strings in a large one) past this step. One
  // that may become a surrogate and has no entry yet wants the text's values gathered before
  // anything is decided. Every value but a kept one is counted here, in the text's order.
  prepare(from, to) {
    const { spans, actions, surfaces, left, leftValues, read, mapping, counts } = this;
    for (let i = from; i < to; i++) {
      const span = spans[i];
      const action = actions[i];
      if (action === KEEP_CODE) {
        surfaces[i] = null;
        continue;
      }
      counts[span.type] = (counts[span.type] ?? 0) + 1;
      const value = read(span.start, span.end);
      const entry = mapping.find(span.type, value);
      if (entry) surfaces[i] = entry.replacement;
      else {
        left.push(i);
        leftValues.push(value);
        if (action === PSEUDO_CODE) this.wantsSurrogates = true;
      }
    }
  }

  // The values of spans [from, to) that the mapping does not hold, kept ones included: a value
  // the mapping holds is one of its real values, which no surrogate may equal anyway.
  gather(from, to) {
    const { spans, actions, left, leftValues, read } = this;
    const textValues = (this.textValues ??= new Set());
    let k = this.#gathered;
    for (let i = from; i < to; i++) {
      if (actions[i] === KEEP_CODE) textValues.add(read(spans[i].start, spans[i].end));
      else if (left[k] === i) textValues.add(leftValues[k++]);
    }
    this.#gathered = k;
  }

  // Counts the distinct values among those left [from, to), per type: each may take a token.
  // Only where token numbers are saved, since the count only sizes what is saved ahead.
  tally(from, to) {
    if (!this.mapping.numbers.path) return;
    const { spans, left, leftValues } = this;
    const distinct = (this.distinct ??= new Map());
    let lastType = null;
    let values = null;
    for (let k = from; k < to; k++) {
      const { type } = spans[left[k]];
      if (type !== lastType) {
        values = distinct.get(type);
        if (!values) distinct.set(type, (values = new Set()));
        lastType = type;
      }
      values.add(leftValues[k]);
    }
  }

  // Promises the token numbers the values left may take, saved as used before any is given.
  // Throws, before anything is decided, when they cannot be saved.
  promise() {
    const count = new Map();
    for (const [type, values] of this.distinct ?? []) count.set(type, values.size);
    this.distinct = null;
    this.grant = this.mapping.numbers.promise(this.mapping.numbersFor(count));
  }

  // Gives back the numbers promised and not taken.
  endPromise() {
    if (this.grant) this.mapping.numbers.settle(this.grant);
    this.grant = null;
  }

  // Decides values [from, to) of those left by `prepare`.
  decide(from, to) {
    const { spans, left, leftValues, actions, surfaces, mapping } = this;
    for (let k = from; k < to; k++) {
      const i = left[k];
      const span = spans[i];
      const value = leftValues[k];
      // A value equal to one of this mapping's surrogates is masked like any other: it may be a
      // surrogate pasted back from an AI reply, but it may as well be someone's real value,
      // which must neither leave as it is nor be restored into the value behind that surrogate.
      // Entries stay as they were added; one missing when prepared may have come since (the same
      // value earlier in this text, or another request meanwhile).
      let entry = mapping.find(span.type, value);
      // A person whose full name became a surrogate is named the same way here: the matching
      // words of that surrogate, so that "Ms Vidal" reads "Ms Navarro" and restores to itself.
      if (!entry && this.linkage && actions[i] === PSEUDO_CODE) {
        const linked = linkedEntry(mapping, span.type, value);
        const surrogate = linked?.kind === SURROGATE_KIND ? mentionSurrogate(linked, value) : null;
        if (surrogate !== null) {
          if (!this.textValues) this.gather(0, this.size);
          if (this.surrogateIsFree(surrogate)) {
            entry = mapping.addSurrogate(span.type, this.own(value), surrogate);
            this.changed = true;
          }
        }
      }
      if (!entry) {
        const pseudo = actions[i] === PSEUDO_CODE;
        // Gathered beforehand when foreseen (`wantsSurrogates`), at once otherwise.
        if (pseudo && !this.textValues) this.gather(0, this.size);
        const surrogate = pseudo
          ? pickSurrogate(span.type, value, this.surrogates, (s) => this.surrogateIsFree(s))
          : null;
        entry =
          surrogate === null
            ? mapping.addToken(span.type, this.own(value), this.grant)
            : mapping.addSurrogate(span.type, this.own(value), surrogate);
        this.changed = true;
        if (this.linkage) noteLinkable(mapping, entry);
      }
      surfaces[i] = entry.replacement;
    }
  }

  // Whether a surrogate may be given: free in the mapping, and, in a text short enough to be read
  // whole for each (a paste), nowhere in it: a surrogate standing in the text as it was would be
  // restored into the value behind it. A large text is held to the values found in it.
  surrogateIsFree(surrogate) {
    const { text } = this;
    return (
      this.mapping.surrogateIsFree(surrogate, this.textValues) &&
      (typeof text !== 'string' || text.length >= SEARCHED_WHOLE || !text.includes(surrogate))
    );
  }

  // Once every value is decided: the values and the actions are not needed to write the reply,
  // and a large text's would stay alive until it is sent.
  release() {
    this.left = null;
    this.leftValues = null;
    this.actions = null;
    this.textValues = null;
    this.found = null;
  }
}

const REDACT_CODE = 0;
const PSEUDO_CODE = 1;
const KEEP_CODE = 2;
const CODES = new Map([
  [REDACT, REDACT_CODE],
  [PSEUDO, PSEUDO_CODE],
  [KEEP, KEEP_CODE],
]);

// The action code for a type (`actionDecider` works each type out once). Values of one type
// often come in a row, and the last type's code is at hand without a lookup.
function codeDecider(policy, rules) {
  const actionOf = actionDecider(policy, rules);
  const byType = new Map();
  let lastType = null;
  let lastCode = 0;
  return (type) => {
    if (type === lastType) return lastCode;
    let code = byType.get(type);
    if (code === undefined) byType.set(type, (code = CODES.get(actionOf(type))));
    lastType = type;
    lastCode = code;
    return code;
  };
}

// Characters [start, end) of a text as a string of their own. A shared text's are decoded
// straight from its bytes: tens of thousands of values, and the checks a buffer's `toString`
// makes of its arguments first cost three times the decoding itself.
function reader(text) {
  if (typeof text === 'string') return (start, end) => text.slice(start, end);
  const { view } = text;
  return text.wide ? (start, end) => view.ucs2Slice(start * 2, end * 2) : (start, end) => view.latin1Slice(start, end);
}

function pickSurrogate(type, value, { makeSurrogate, rng }, isFree) {
  for (let attempt = 0; attempt < SURROGATE_ATTEMPTS; attempt++) {
    let candidate;
    try {
      candidate = makeSurrogate(type, value, rng);
    } catch {
      return null;
    }
    if (typeof candidate !== 'string') return null; // no generator for this type: a token
    if (candidate !== value && isFree(candidate)) return candidate;
  }
  return null;
}
