// Mapping handle and persistence: the mapping id, its fate texts, and the
// persistence flow that onboarding and Settings share.
import { $ } from "./dom.js";
import { bridge, invoke } from "./bridge.js";
import { currentMappingId, persistOn, setMapping, setPersistOn } from "./session-mapping.js";
import { notify } from "./notices.js";
import { mapStateTexts } from "./logic/labels.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";

export function paintMapState() {
  const t = mapStateTexts(persistOn(), Boolean(currentMappingId()));
  const foot = $("ledgerFate");
  if (foot) foot.textContent = t.ledger;
  notify("map-state", t);
}

/** Paints the persistence state wherever it shows: both switches, the fate texts, the hint. */
export function reflectPersist() {
  paintMapState();
  notify("persist", persistOn());
}

/**
 * Asks before a step that drops the current mapping (Forget, persistence off, a change of
 * surrogate mode), naming what goes with it; true at once when no mapping is held.
 */
export async function confirmMappingGoes(title, text) {
  if (!currentMappingId()) return true;
  try {
    return (await bridge().dialog.confirm(text, { title, kind: "warning" })) === true;
  } catch {
    return false;
  }
}

export const FORGET_CONFIRM = [
  "Forget mapping",
  "Forget the current mapping? The texts and files masked with it can no longer be restored.",
];

export async function applyPersist(enabled) {
  try {
    await invoke("set_persist", { enabled });
    setPersistOn(enabled);
    setMapping(enabled ? currentMappingId() : null);
    reflectPersist();
    setStatus(
      enabled
        ? "Mappings will be remembered across sessions (encrypted on this device)."
        : "Mappings are now memory-only. Gone when you quit.",
      "success",
    );
    record({ op: "settingChange", setting: "persist", value: enabled });
  } catch (e) {
    setPersistOn(false);
    reflectPersist();
    setStatus(`Couldn't enable persistence: ${e}`, "error");
  }
}
