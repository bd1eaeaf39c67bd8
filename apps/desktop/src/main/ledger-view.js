// The session mapping ledger beside the field: every token of the last
// anonymized text with its original under a censor bar.
import { $, h } from "./dom.js";
import { surrogatesOn } from "./masking-policy.js";
import { alignSteps, ledgerCountLabel } from "./logic/ledger.js";
import { paintToken } from "./sweep.js";

// A long ledger is worked out a slice of about this many milliseconds per
// task and its rows are added a slice per frame, so a ledger of thousands of
// values never holds up the window.
const SLICE_MS = 6;
let paintRun = 0;
let ledgerRun = 0; // bumped by every ledger set, so a slower one cannot win
let wired = false;
// The rows on show: every token of the last anonymized text with its original.
let ledgerRows = [];

export function setLedger(rows) {
  ledgerRun++;
  ledgerRows = Array.isArray(rows) ? rows : [];
  renderLedger();
}

/**
 * Sets the ledger of `out`, the masked form of `src`, once the frame on its
 * way is painted, working the alignment out a slice (about SLICE_MS) per task
 * so that a text with thousands of tokens never holds up the window. A ledger
 * set meanwhile (a newer result, Forget) wins: this one is dropped.
 */
export function setLedgerFrom(src, out) {
  const run = ++ledgerRun;
  const steps = alignSteps(src, out);
  const slice = () => {
    if (run !== ledgerRun) return;
    const until = performance.now() + SLICE_MS;
    for (;;) {
      const step = steps.next();
      if (step.done) {
        setLedger(step.value);
        return;
      }
      if (performance.now() >= until) break;
    }
    setTimeout(slice, 0);
  };
  requestAnimationFrame(() => setTimeout(slice, 0));
}

function entry(row) {
  const tok = h("span", { class: "lg-token" });
  const label = h("span", { class: "tok-t" });
  paintToken(label, row.token);
  tok.append(label);
  tok.title = row.token;
  const n = h("span", { class: "lg-n", text: row.n > 1 ? `×${row.n}` : "" });
  let orig;
  if (row.original !== null && row.original !== "") {
    orig = h(
      "button",
      {
        type: "button",
        class: "lg-orig",
        title: "Show the original",
        "aria-label": `Original for ${row.token}: ${row.original}`,
        "aria-expanded": "false",
      },
      h("span", { class: "lg-val", text: row.original }),
      h("span", { class: "lg-bar", "aria-hidden": "true" }),
    );
  } else {
    orig = h("button", {
      type: "button",
      class: "lg-orig",
      disabled: true,
      text: "original not recoverable from this text",
    });
  }
  return h("li", {}, tok, n, orig);
}

function toggleOriginal(e) {
  const orig = e.target.closest?.(".lg-orig");
  if (!orig || orig.disabled) return;
  const open = orig.classList.toggle("open");
  orig.setAttribute("aria-expanded", open ? "true" : "false");
}

export function renderLedger() {
  const list = $("ledgerList");
  const rows = ledgerRows;
  const run = ++paintRun;
  if (!wired) {
    wired = true;
    list.addEventListener("click", toggleOriginal);
  }
  list.replaceChildren();
  $("ledgerCount").textContent = ledgerCountLabel(rows);
  const empty = $("ledgerEmpty");
  if (rows.length === 0) {
    $("ledgerEmptyText").textContent = surrogatesOn()
      ? "Surrogates are on, so masked values are realistic fakes rather than ⟦TOKENS⟧. There is nothing here to line up against, but the mapping still exists and still restores."
      : "Nothing masked yet. Anonymize something and every identifier lands here, restorable until you forget it.";
    empty.hidden = false;
    list.hidden = true;
    return;
  }
  empty.hidden = true;
  list.hidden = false;
  let next = 0;
  const slice = () => {
    if (run !== paintRun) return; // a newer ledger took over
    const until = performance.now() + SLICE_MS;
    const frag = document.createDocumentFragment();
    do frag.append(entry(rows[next++]));
    while (next < rows.length && performance.now() < until);
    list.append(frag);
    if (next < rows.length) requestAnimationFrame(slice);
  };
  slice();
}
