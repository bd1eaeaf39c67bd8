// Mapping handle and persistence: the mapping id, its fate texts, and the
// persistence flow that onboarding and Settings share.
import { $, storageSet, storageRemove } from "./dom.js";
import { invoke } from "./bridge.js";
import { S, hooks } from "./state.js";
import { mapStateTexts } from "./logic/labels.js";
import { record, setStatus, reflectDevBanner } from "./frame.js";

let onModeRepaint = () => {};
export function setModeRepaint(fn) {
  onModeRepaint = fn;
}

export function setMapping(id) {
  S.mappingId = typeof id === "string" && id !== "" ? id : null;
  if (S.mappingId && S.persistMappings) storageSet("oskra.mappingId", S.mappingId);
  else storageRemove("oskra.mappingId");
}

export function paintMapState() {
  const t = mapStateTexts(S.persistMappings, Boolean(S.mappingId));
  const foot = $("ledgerFate");
  if (foot) foot.textContent = t.ledger;
  hooks.paintSettingsMapState(t.settings);
  hooks.paintFilesMapState(t.files);
}

export function reflectPersist() {
  const ob = $("obPersist");
  if (ob) ob.checked = S.persistMappings;
  hooks.reflectPersistSwitch(S.persistMappings);
  paintMapState();
  onModeRepaint();
}

export function reflectDev() {
  reflectDevBanner();
  hooks.reflectDevMode(S.devMode);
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
