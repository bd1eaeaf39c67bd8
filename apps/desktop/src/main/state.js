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
