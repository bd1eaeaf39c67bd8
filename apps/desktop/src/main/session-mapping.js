// One session, one mapping. Every masking call of the pages (text, file, folder) goes through
// here: it is made with the mapping id held when it starts, and the page takes up the id the
// service names in its reply. Until the service has named the id the page holds (none yet, or
// one restored at boot that it may have let go), a call runs alone and later ones wait for it,
// so that two files dropped at once never start two mappings whose tokens would restore into
// each other's values.
import { S } from "./state.js";
import { setMapping } from "./persist.js";

let named = null; // the id the service last named in a reply
let alone = null; // the call running alone, while one does
const alongside = new Set(); // calls running side by side under a named id

/** Runs `call(mappingId)`, which resolves with a masking reply, and adopts the reply's id. */
export async function underSessionMapping(call) {
  while (alone) await alone.catch(() => {});
  if (S.mappingId !== null && S.mappingId === named) {
    const run = call(S.mappingId);
    alongside.add(run);
    try {
      return adopt(await run);
    } finally {
      alongside.delete(run);
    }
  }
  const run = (async () => {
    await Promise.allSettled([...alongside]);
    return adopt(await call(S.mappingId));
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
