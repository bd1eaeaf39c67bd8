import { SURROGATE as SURROGATE_KIND, ownCopy } from '../mappings/mapping.js';
import { linkedEntry, mentionSurrogate, noteLinkable } from './linkage.js';
import { KEEP, PSEUDO, actionDecider, linkContext } from './policy.js';
import { maskedText, spanRecord } from './output.js';

const SURROGATE_ATTEMPTS = 8;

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
  plan.decide(0, plan.size);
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
// `wantsSurrogates`, then `decide` over every span. What the reply needs then is `spans` and
// their `surfaces` (null where a value stays as it is); `release` lets go of the rest.
export class MaskPlan {
  #end = 0; // where the last span taken in ends

  constructor({ text, found, mapping, policy, surrogates, rules }) {
    this.text = text;
    this.found = found;
    this.mapping = mapping;
    this.surrogates = surrogates;
    this.spans = found;
    this.actionOf = actionDecider(policy, rules);
    this.actions = [];
    this.values = null;
    this.surfaces = null;
    this.entries = null; // what the mapping held for each value when it was prepared
    // The values found in the text that the mapping does not hold, which no new surrogate may
    // equal; only gathered when some value may become a new surrogate (not when the mapping
    // already holds them all, as when a text is masked again).
    this.textValues = null;
    this.wantsSurrogates = false;
    this.counts = {};
    this.changed = false;
    this.linkage = rules.linkage === true;
    // Values cut from a string are views into it; one kept by the mapping is copied so that the
    // mapping does not keep the text alive. A shared text's values are read out as strings of
    // their own.
    this.own = typeof text === 'string' ? ownCopy : (value) => value;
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
    const { spans, actions, actionOf } = this;
    for (let i = from; i < to; i++) actions[i] = actionOf(spans[i].type);
  }

  settle() {
    if (this.linkage) linkContext(this.spans, this.actions);
    // Filled in order as the values are prepared and decided, rather than made at full length
    // here: three arrays of a large text's length at once hold the HTTP loop for milliseconds.
    this.values = [];
    this.surfaces = [];
    this.entries = [];
  }

  get size() {
    return this.spans.length;
  }

  // Token shapes standing in `text` (or in a run of whole lines of it) are never issued.
  reserve(text) {
    if (this.mapping.reserveTokensIn(text)) this.changed = true;
  }

  // The entry the mapping holds for each value, and the value itself where it holds none: a
  // text masked again with its mapping keeps none of its values (tens of thousands of strings
  // in a large one) past this step. One that may become a surrogate and has no entry yet wants
  // the text's values gathered before anything is decided.
  prepare(from, to) {
    const { spans, values, actions, entries, text, mapping } = this;
    for (let i = from; i < to; i++) {
      const value = text.slice(spans[i].start, spans[i].end);
      const entry = (entries[i] = actions[i] === KEEP ? undefined : mapping.find(spans[i].type, value));
      values[i] = entry ? undefined : value;
      if (!entry && actions[i] === PSEUDO) this.wantsSurrogates = true;
    }
  }

  // A value the mapping holds is one of its real values, which no surrogate may equal anyway:
  // only the others are gathered.
  gather(from, to) {
    const { values } = this;
    const textValues = (this.textValues ??= new Set());
    for (let i = from; i < to; i++) if (values[i] !== undefined) textValues.add(values[i]);
  }

  decide(from, to) {
    const { spans, values, actions, entries, surfaces, mapping, counts } = this;
    for (let i = from; i < to; i++) {
      const span = spans[i];
      const value = values[i];
      let surface = null;
      // A value equal to one of this mapping's surrogates is masked like any other: it may be a
      // surrogate pasted back from an AI reply, but it may as well be someone's real value,
      // which must neither leave as it is nor be restored into the value behind that surrogate.
      if (actions[i] !== KEEP) {
        // Entries stay as they were added; one missing when prepared may have come since (the
        // same value earlier in this text, or another request meanwhile).
        let entry = entries[i] ?? mapping.find(span.type, value);
        if (!entry && this.linkage) {
          const linked = linkedEntry(mapping, span.type, value);
          if (linked) {
            // A person whose full name became a surrogate is named the same way here: the
            // matching words of that surrogate, so that "Ms Vidal" reads "Ms Navarro".
            const surrogate =
              actions[i] === PSEUDO && linked.kind === SURROGATE_KIND ? mentionSurrogate(linked, value) : null;
            if (surrogate !== null && !this.textValues) this.gather(0, this.size);
            if (surrogate !== null && mapping.surrogateIsFree(surrogate, this.textValues))
              entry = mapping.addSurrogate(span.type, this.own(value), surrogate);
            else entry = mapping.addAlias(this.own(value), linked);
            this.changed = true;
          }
        }
        if (!entry) {
          // Gathered beforehand when foreseen (`wantsSurrogates`), at once otherwise.
          if (actions[i] === PSEUDO && !this.textValues) this.gather(0, this.size);
          const surrogate =
            actions[i] === PSEUDO ? pickSurrogate(span.type, value, mapping, this.textValues, this.surrogates) : null;
          entry =
            surrogate === null
              ? mapping.addToken(span.type, this.own(value))
              : mapping.addSurrogate(span.type, this.own(value), surrogate);
          this.changed = true;
          if (this.linkage) noteLinkable(mapping, entry);
        }
        surface = entry.replacement;
        counts[span.type] = (counts[span.type] ?? 0) + 1;
      }
      surfaces[i] = surface;
    }
  }

  // Once every value is decided: the values, what the mapping held for them and the actions
  // are not needed to write the reply, and a large text's would stay alive until it is sent.
  release() {
    this.values = null;
    this.entries = null;
    this.actions = null;
    this.textValues = null;
    this.found = null;
  }
}

function pickSurrogate(type, value, mapping, textValues, { makeSurrogate, rng }) {
  for (let attempt = 0; attempt < SURROGATE_ATTEMPTS; attempt++) {
    let candidate;
    try {
      candidate = makeSurrogate(type, value, rng);
    } catch {
      return null;
    }
    if (typeof candidate !== 'string') return null; // no generator for this type: a token
    if (candidate !== value && mapping.surrogateIsFree(candidate, textValues)) return candidate;
  }
  return null;
}
