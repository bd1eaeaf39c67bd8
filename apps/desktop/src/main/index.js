// Main window boot: theme first (both views are still hidden), then the
// listeners and first paints, then the choice between onboarding and the
// main view, then the readiness poll.
import { storageGet } from "./dom.js";
import { bridge, invoke } from "./bridge.js";
import { applyStoredTheme, applyPlatformClass, wireTabs, wireHeaderDrag } from "./frame.js";
import { record, setDevMode } from "./usage.js";
import { wireDropVeil } from "./drop-veil.js";
import { reflectPersist, paintMapState } from "./persist.js";
import { persistOn, setMapping, setPersistOn } from "./session-mapping.js";
import { setDlProgress } from "./downloads.js";
import { wireTextPanel, initTextPanel } from "./text.js";
import { renderLedger } from "./ledger-view.js";
import { wireCoach } from "./coach.js";
import { wireOnboarding, showOnboarding, showApp } from "./onboarding.js";
import { startPoll } from "./readiness.js";
import { wireAudit } from "./audit.js";
import { wireSettingsFrame } from "./settings.js";
import { wireDataGroup } from "./settings-data.js";
import { wireAppGroup, renderPresence, setPresence } from "./settings-app.js";
import { wireDiagnosticsGroup, loadLogPath, reflectDev } from "./settings-diagnostics.js";
import { wireConnectGroup, loadAgent, loadPairing } from "./connect.js";
import { wireDetectionGroup, paintSettings, paintSettingsUnread } from "./settings-detection.js";
import { wireProtection, refreshProtection, paintOfflineFacts } from "./protection.js";
import { wireFilesPanel, setFileMode } from "./files.js";
import { UPDATE_MODES } from "./logic/updates.js";
import { checkForUpdates, maybeCheckOnLaunch, renderUpdateMode, setUpdateMode, wireUpdates } from "./updates.js";

performance.mark("oskra:boot-start");

applyStoredTheme();
applyPlatformClass();

function onSettings(reply) {
  const r = reply && typeof reply === "object" ? reply : {};
  setPersistOn(r.persistMappings === true);
  setDevMode(r.devMode === true);
  setPresence(r.menubarOnly === true);
  setUpdateMode(UPDATE_MODES.includes(r.updateCheck) ? r.updateCheck : "launch");
  paintSettings(r);
  const stored = storageGet("oskra.mappingId");
  if (persistOn() && stored) setMapping(stored);
  reflectPersist();
  reflectDev();
  record({ op: "appOpen", onboarded: storageGet("oskra.onboarded") === "1" });
}

function boot() {
  const b = bridge();
  b.listen("model-progress", (e) => setDlProgress(e?.payload ?? "")).catch(() => {});
  wireSettingsFrame();
  wireDropVeil().catch(() => {});
  loadLogPath();
  wireHeaderDrag();
  wireTabs();
  wireTextPanel();
  wireFilesPanel();
  setFileMode("mask");
  wireCoach();
  wireOnboarding();
  wireProtection();
  wireDataGroup();
  wireAppGroup();
  wireDiagnosticsGroup();
  wireConnectGroup();
  wireDetectionGroup();
  wireUpdates();
  initTextPanel();
  renderLedger();
  reflectPersist();
  reflectDev();

  loadPairing();
  loadAgent();
  paintOfflineFacts();
  refreshProtection();
  invoke("get_settings").then(onSettings, () => {
    reflectPersist();
    reflectDev();
    renderPresence();
    renderUpdateMode();
    paintSettingsUnread();
  });

  if (storageGet("oskra.onboarded")) showApp();
  else showOnboarding();
  performance.mark("oskra:text-interactive");

  startPoll();

  b.listen("check-updates", () => checkForUpdates({ manual: true })).catch(() => {});
  setTimeout(maybeCheckOnLaunch, 1500);
  wireAudit();
  paintMapState();
}

boot();
