// Settings → Data: persistence, the session mapping, surrogates.
import { $ } from "./dom.js";
import { setSurrogates, surrogatesOn } from "./masking-policy.js";
import { onNotice } from "./notices.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";
import { FORGET_CONFIRM, applyPersist, confirmMappingGoes } from "./persist.js";
import { currentMappingId } from "./session-mapping.js";
import { clearMapping } from "./text.js";
import { buildSurrogateComparison } from "./surrogates.js";
import { guardSwitch } from "./settings.js";

const PERSIST_OFF_CONFIRM = [
  "Stop remembering mappings",
  "Turn off remembered mappings? The stored mappings are deleted, the current one with them, so the texts and files masked with it can no longer be restored.",
];
const SURROGATES_OFF_CONFIRM = [
  "Turn surrogates off",
  "Turning surrogates off forgets the current mapping, so the texts and files masked with it can no longer be restored.",
];

function reflectPseudo() {
  $("personToggle").checked = surrogatesOn();
}

async function setPseudo(enabled) {
  setSurrogates(enabled);
  reflectPseudo();
  // A carried mapping keeps each entity in the form it first got, so the new
  // policy only shows with a fresh mapping.
  await clearMapping();
  setStatus(
    enabled
      ? "Surrogates on. PII becomes realistic fake values. Remember to de-anonymize before sharing."
      : "Surrogates off. PII is masked as opaque tokens.",
    "success",
  );
  record({ op: "settingChange", setting: "pseudoMode", value: enabled });
}

export function wireDataGroup() {
  onNotice("persist", (on) => {
    $("persistToggle").checked = on;
  });
  onNotice("map-state", (texts) => {
    $("mapState").textContent = texts.settings;
  });
  $("persistToggle").addEventListener("change", async (e) => {
    const on = e.target.checked;
    if (!on && !(await confirmMappingGoes(...PERSIST_OFF_CONFIRM))) {
      e.target.checked = true;
      return;
    }
    applyPersist(on);
  });
  $("settingsForget").addEventListener("click", async () => {
    if (await confirmMappingGoes(...FORGET_CONFIRM)) clearMapping();
  });
  const comparison = buildSurrogateComparison();
  comparison.classList.add("setting-extra");
  $("surrogateCmpSlot").replaceWith(comparison);
  guardSwitch({
    toggle: $("personToggle"),
    card: $("ppConfirm"),
    cancel: $("ppCancel"),
    enable: $("ppEnable"),
    // The card says that the mapping goes when there is one to lose.
    asking: () => {
      $("ppForgets").hidden = !currentMappingId();
    },
    apply: async (on) => {
      if (!on && !(await confirmMappingGoes(...SURROGATES_OFF_CONFIRM))) {
        reflectPseudo();
        return;
      }
      setPseudo(on);
    },
  });
  reflectPseudo();
}
