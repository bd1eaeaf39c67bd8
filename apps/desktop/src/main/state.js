// The one copy of the main window's page state.
import { storageGet } from "./dom.js";

export const S = {
  lastStatus: {},
  ready: false,
  downloading: false,
  downloadOrigin: "onboard",
  onboardEngine: "full",
  persistMappings: false,
  devMode: false,
  menubarOnly: false,
  pseudoMode: storageGet("oskra.pseudoMode") === "1",

  mappingId: null,
  textMode: "mask",
  fieldState: "draft",
  settledBy: null,
  resultText: "",
  busy: false,
  lastAutoSource: "",
  autoRun: null,
  currentRun: null,
  autoTimer: null,
  pasteFlag: false,
  heldDraft: null,
  longDraft: false,

  ledger: [],
};

// Places where views built elsewhere plug in. Each has a harmless default so
// the frame works before those views exist.
export const hooks = {
  filesMode: () => "mask",
  setDropHover: (_on) => {},
  handlePath: (_path) => {},
  refreshProtection: () => {},
  openAudit: () => {},
  renderEngineRow: (_status) => {},
  paintFilesMapState: (_text) => {},
  paintSettingsMapState: (_text) => {},
  reflectPersistSwitch: (_on) => {},
  reflectDevMode: (_on) => {},
  onSettings: (_reply) => {},
  onSettingsFailed: () => {},
  wireAudit: () => {},
  setDlButtonDisabled: (_disabled) => {},
  // Every settings reply the Detection group paints also reaches the Files view's redaction gate.
  intensityChanged: (_settingsReply) => {},
};
