// The Protection view: the running tally from the local usage log, the
// receipt export, the offline facts and the self test.
import { $, h } from "./dom.js";
import { invoke, pickFolder } from "./bridge.js";
import { onNotice } from "./notices.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";
import { copyToClipboard } from "./connect.js";
import {
  summaryParts,
  weekLine,
  provenanceLine,
  rankedTypes,
  barPercent,
  typeLabel,
  selfTestLine,
} from "./logic/protection.js";

const VERIFY_CMD = "lsof -i -P | grep -i oskra";

let lastStats = null;

function paintBars(byType) {
  const ranked = rankedTypes(byType);
  const largest = ranked.length ? ranked[0][1] : 0;
  const bars = $("protBars");
  bars.replaceChildren(
    ...ranked.map(([type, n]) =>
      h(
        "div",
        { class: "prot-bar" },
        h("span", { class: "prot-bar-label", text: typeLabel(type), title: typeLabel(type) }),
        h(
          "span",
          { class: "prot-bar-track" },
          h("span", { class: "prot-bar-fill", style: `width:${barPercent(n, largest)}%` }),
        ),
        h("span", { class: "prot-bar-n", text: String(n) }),
      ),
    ),
  );
  bars.hidden = ranked.length === 0;
}

function paintProtection(stats) {
  const s = stats && typeof stats === "object" ? stats : {};
  lastStats = stats;
  $("protSummary").replaceChildren(
    ...summaryParts(s).map((p) => (typeof p === "string" ? p : h("b", { text: p.bold }))),
  );
  const some = typeof s.total === "number" && s.total > 0;
  $("protWeek").textContent = some ? weekLine(s) : "";
  paintBars(some ? s.byType : null);
  $("protSource").textContent = some ? provenanceLine(s) : "";
  performance.mark("oskra:protection-painted");
}

/** Re-reads and repaints the tally; a failed read leaves the panel as it was. */
export function refreshProtection() {
  return invoke("protection_stats").then(paintProtection, () => {});
}

async function exportReceipt() {
  try {
    const dest = await pickFolder("Choose a folder for the protection receipt");
    if (!dest) return;
    const stats = lastStats ?? (await invoke("protection_stats"));
    const r = await invoke("export_receipt", { dest, stats });
    setStatus(`Receipt written to ${r?.dir}/${r?.file}`, "success");
    record({ op: "exportReceipt", ok: true });
  } catch (e) {
    setStatus(`Couldn't write the receipt: ${e}`, "error");
  }
}

export function paintOfflineFacts() {
  // Only the address: the token that comes with it belongs behind the pairing card's Show button.
  return invoke("get_pairing").then(
    (r) => {
      $("factService").textContent = `${r?.url} (loopback only)`;
    },
    () => {
      $("factService").textContent = "not started yet";
    },
  );
}

function showSelfTest(text, error) {
  const out = $("selfTestOut");
  out.hidden = false;
  out.classList.toggle("is-error", error);
  out.textContent = text;
}

async function runSelfTest() {
  const btn = $("selfTestBtn");
  btn.disabled = true;
  showSelfTest("Masking a built-in sample through the local engine…", false);
  try {
    const r = await invoke("self_test");
    const line = selfTestLine(r);
    showSelfTest(line.text, line.error);
    record({ op: "selfTest", ok: r?.ok === true && !line.error, found: r?.found });
  } catch (e) {
    showSelfTest(`Couldn't reach the local engine: ${e}`, true);
    record({ op: "selfTest", ok: false, error: String(e) });
  } finally {
    btn.disabled = false;
  }
}

export function wireProtection() {
  onNotice("tab-opened", (tab) => {
    if (tab === "tab-dash") refreshProtection();
  });
  $("exportReceipt").addEventListener("click", exportReceipt);
  $("copyVerify").addEventListener("click", () => copyToClipboard(VERIFY_CMD, "Command"));
  $("selfTestBtn").addEventListener("click", runSelfTest);
}
