// Notices between the views of the main window: a view says what happened, and the views it
// concerns react, without either importing the other. Every notice is named below with what it
// carries; a name not in the list is a mistake in the page, so it throws instead of going nowhere.
const NOTICES = [
  "status", // the readiness poll read the service's status (the reply)
  "intensity", // the Detection view painted a settings reply's intensity (the reply)
  "map-state", // the mapping's fate texts changed (`mapStateTexts`' object)
  "persist", // the persistence state was painted (true when mappings are remembered)
  "model-download", // the model download started, was done or failed ({ phase, origin })
  "tab-opened", // a main tab was opened by the user (its id)
  "text-processed", // the Text panel masked its text, or restored some of it ("mask" or "unmask")
];

const listeners = new Map(NOTICES.map((name) => [name, []]));

function listenersOf(name) {
  const list = listeners.get(name);
  if (!list) throw new Error(`unknown notice "${name}"`);
  return list;
}

/** Calls `fn(payload)` for every later `notify(name, payload)`. */
export function onNotice(name, fn) {
  listenersOf(name).push(fn);
}

/** Tells every listener of `name`, in the order they were added. */
export function notify(name, payload) {
  for (const fn of listenersOf(name)) fn(payload);
}
