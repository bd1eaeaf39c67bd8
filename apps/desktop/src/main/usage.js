// Local usage rows: one per user operation, written on this device by the native side and never
// sent anywhere. In developer mode a row also carries the operation's trace, which holds the real
// text, so whether developer mode is on is kept here, beside the one place that acts on it.
import { invoke } from "./bridge.js";
import { lastStatus } from "./readiness.js";
import { persistOn } from "./session-mapping.js";
import { surrogatesOn } from "./masking-policy.js";

function newId() {
  if (globalThis.crypto?.randomUUID) return crypto.randomUUID();
  return `${Date.now()}-${Math.random().toString(16).slice(2)}`;
}

// The launch id every row of this page carries.
const session = newId();

let devMode = false;

/** Whether developer mode is on, as the native side last confirmed it. */
export function devModeOn() {
  return devMode;
}

/** Set from the settings reply and from the Diagnostics switch once the native side agreed. */
export function setDevMode(on) {
  devMode = on;
}

/** One local usage row; never fails, callers fire and carry on. */
export async function record(metrics, trace) {
  try {
    const eventId = newId();
    const status = lastStatus();
    const tier = typeof status?.tier === "string" ? status.tier : "";
    const row = { eventId, session, ...metrics, tier, pseudoMode: surrogatesOn(), persist: persistOn() };
    const traceRow = devMode && trace ? { eventId, session, ...trace } : null;
    await invoke("record_event", { metrics: row, trace: traceRow });
  } catch {
    // Telemetry never interrupts an operation.
  }
}
