// One session, one mapping. Every masking call of the pages (text, file, folder) goes through
// here: it is made with the mapping id held when it starts, and the page takes up the id the
// service names in its reply. Until the service has named the id the page holds (none yet, or
// one restored at boot that it may have let go), a call runs alone and later ones wait for it,
// so that two files dropped at once never start two mappings whose tokens would restore into
// each other's values. Whether the mapping outlives the session (persistence) is kept here too:
// it decides whether the id is remembered across launches.
import { storageSet, storageRemove } from "./dom.js";

let current = null; // the mapping id the page holds
let persist = false; // `persistMappings` as the native side last confirmed it

export function currentMappingId() {
  return current;
}

export function persistOn() {
  return persist;
}

/** Set from the settings reply and by the persistence flow once the native side agreed. */
export function setPersistOn(on) {
  persist = on;
}

/** Holds `id` (none for anything but a non-empty string), remembered only while persistence is on. */
export function setMapping(id) {
  current = typeof id === "string" && id !== "" ? id : null;
  if (current && persist) storageSet("oskra.mappingId", current);
  else storageRemove("oskra.mappingId");
}

let named = null; // the id the service last named in a reply
let alone = null; // the call running alone, while one does
const alongside = new Set(); // calls running side by side under a named id

/** Runs `call(mappingId)`, which resolves with a masking reply, and adopts the reply's id. */
export async function underSessionMapping(call) {
  while (alone) await alone.catch(() => {});
  if (current !== null && current === named) {
    const run = call(current);
    alongside.add(run);
    try {
      return adopt(await run);
    } finally {
      alongside.delete(run);
    }
  }
  const run = (async () => {
    await Promise.allSettled([...alongside]);
    return adopt(await call(current));
  })();
  alone = run;
  try {
    return await run;
  } finally {
    if (alone === run) alone = null;
  }
}

function adopt(reply) {
  const id = reply?.mappingId;
  if (typeof id === "string" && id !== "") {
    setMapping(id);
    named = id;
  }
  return reply;
}
