// The session mapping ledger beside the field: every token of the last
// anonymized text with its original under a censor bar.
import { $, h } from "./dom.js";
import { S } from "./state.js";
import { ledgerCountLabel } from "./logic/ledger.js";
import { paintToken } from "./sweep.js";

export function setLedger(rows) {
  S.ledger = Array.isArray(rows) ? rows : [];
  renderLedger();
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
    orig = h("button", {
      type: "button", class: "lg-orig", title: "Show the original",
      "aria-label": `Original for ${row.token}: ${row.original}`, "aria-expanded": "false",
    }, h("span", { class: "lg-val", text: row.original }), h("span", { class: "lg-bar", "aria-hidden": "true" }));
    orig.addEventListener("click", () => {
      const open = orig.classList.toggle("open");
      orig.setAttribute("aria-expanded", open ? "true" : "false");
    });
  } else {
    orig = h("button", { type: "button", class: "lg-orig", disabled: true, text: "original not recoverable from this text" });
  }
  return h("li", {}, tok, n, orig);
}

export function renderLedger() {
  const list = $("ledgerList");
  const rows = S.ledger;
  list.replaceChildren();
  $("ledgerCount").textContent = ledgerCountLabel(rows);
  const empty = $("ledgerEmpty");
  if (rows.length === 0) {
    $("ledgerEmptyText").textContent = S.pseudoMode
      ? "Surrogates are on, so masked values are realistic fakes rather than ⟦TOKENS⟧. There is nothing here to line up against, but the mapping still exists and still restores."
      : "Nothing masked yet. Anonymize something and every identifier lands here, restorable until you forget it.";
    empty.hidden = false;
    list.hidden = true;
    return;
  }
  empty.hidden = true;
  list.hidden = false;
  list.append(...rows.map(entry));
}
