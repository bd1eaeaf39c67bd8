// Mapping handle and persistence: the mapping id, its fate texts, and the
// persistence flow that onboarding and Settings share.
import { $, storageSet, storageRemove } from "./dom.js";
import { invoke } from "./bridge.js";
import { S } from "./state.js";
import { notify } from "./notices.js";
import { mapStateTexts } from "./logic/labels.js";
import { record, setStatus } from "./frame.js";

export function setMapping(id) {
  S.mappingId = typeof id === "string" && id !== "" ? id : null;
  if (S.mappingId && S.persistMappings) storageSet("oskra.mappingId", S.mappingId);
  else storageRemove("oskra.mappingId");
}

export function paintMapState() {
  const t = mapStateTexts(S.persistMappings, Boolean(S.mappingId));
  const foot = $("ledgerFate");
  if (foot) foot.textContent = t.ledger;
  notify("map-state", t);
}

/** Paints the persistence state wherever it shows: both switches, the fate texts, the hint. */
export function reflectPersist() {
  paintMapState();
  notify("persist", S.persistMappings);
}

export async function applyPersist(enabled) {
  try {
    await invoke("set_persist", { enabled });
    S.persistMappings = enabled;
    setMapping(enabled ? S.mappingId : null);
    reflectPersist();
    setStatus(
      enabled
        ? "Mappings will be remembered across sessions (encrypted on this device)."
        : "Mappings are now memory-only. Gone when you quit.",
      "success",
    );
    record({ op: "settingChange", setting: "persist", value: enabled });
  } catch (e) {
    S.persistMappings = false;
    reflectPersist();
    setStatus(`Couldn't enable persistence: ${e}`, "error");
  }
}
