// Settings → Data: persistence, the session mapping, surrogates.
import { $ } from "./dom.js";
import { setSurrogates, surrogatesOn } from "./masking-policy.js";
import { onNotice } from "./notices.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";
import { applyPersist } from "./persist.js";
import { clearMapping } from "./text.js";
import { buildSurrogateComparison } from "./surrogates.js";
import { guardSwitch } from "./settings.js";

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
  $("persistToggle").addEventListener("change", (e) => applyPersist(e.target.checked));
  $("settingsForget").addEventListener("click", () => clearMapping());
  const comparison = buildSurrogateComparison();
  comparison.classList.add("setting-extra");
  $("surrogateCmpSlot").replaceWith(comparison);
  guardSwitch({
    toggle: $("personToggle"),
    card: $("ppConfirm"),
    cancel: $("ppCancel"),
    enable: $("ppEnable"),
    apply: setPseudo,
  });
  reflectPseudo();
}
