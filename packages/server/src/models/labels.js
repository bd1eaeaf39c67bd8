// @ts-check
// How model labels become the service's entity types. Token classifiers name their classes
// "B-PER", "I-LOC", ...; the span model is asked with plain-language labels, one per type.

// The span model is asked for these, in this order; identifiers and credentials are the
// pattern rules' business and are not asked for.
export const SPAN_LABELS = [
  ['person', 'person'],
  ['organization', 'organization'],
  ['address', 'address'],
  ['location', 'location'],
  ['date', 'date'],
  ['job title', 'job_title'],
  ['nationality', 'nationality'],
  ['age', 'age'],
];

/** @type {[RegExp, string][]} */
const BY_NAME = [
  [/(^per$|person|name|given|surname|family)/, 'person'],
  [/^(org|organi[sz]ation|company)/, 'organization'],
  [/(address|street)/, 'address'],
  [/^(loc|location|gpe|city|country)/, 'location'],
  [/(date|time|dob)/, 'date'],
  [/(e-?mail)/, 'email'],
  [/(phone|tel)/, 'phone'],
  [/(url|website)/, 'url'],
  [/(password|passwd)/, 'password'],
  [/(secret|token|api_?key|credential|private_?key)/, 'secret'],
  [/(account|iban)/, 'iban'],
];

// One class of a token classifier: its entity type (null for "outside") and whether it opens
// a new entity. Classes whose name we do not know are read as outside, never guessed.
export function readClass(name) {
  const raw = String(name);
  const m = /^([BIES])[-_](.+)$/.exec(raw);
  const body = (m ? m[2] : raw).toLowerCase();
  if (body === 'o' || body === 'outside' || body === 'misc') return { type: null, begin: false };
  const hit = BY_NAME.find(([re]) => re.test(body));
  return { type: hit ? hit[1] : null, begin: m ? m[1] === 'B' || m[1] === 'S' : false };
}

// config.json's id2label as an array of classes indexed by class id.
export function readClasses(config) {
  const id2label = config?.id2label;
  if (!id2label || typeof id2label !== 'object') throw new Error('config.json has no id2label');
  const classes = [];
  for (const [id, name] of Object.entries(id2label)) classes[Number(id)] = readClass(name);
  for (let i = 0; i < classes.length; i++) classes[i] ??= { type: null, begin: false };
  return classes;
}
