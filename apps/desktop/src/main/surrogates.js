// The static comparison of tokens and surrogates for Settings → Data. The
// samples are fixed: rendering them live would leave a throwaway mapping in
// the engine just for a demo.
import { h, icon } from "./dom.js";

function sentence(person, nif, address) {
  return h(
    "p",
    { class: "cmp-sample" },
    "Seller ",
    h("b", { text: person }),
    ", NIF ",
    h("b", { text: nif }),
    ", resident at ",
    h("b", { text: address }),
    ".",
  );
}

export function buildSurrogateComparison() {
  const body = h(
    "div",
    { class: "cmp-body", id: "surrogateCmp", hidden: true },
    h(
      "div",
      { class: "cmp-col" },
      h("div", { class: "lab", text: "tokens (default)" }),
      sentence("⟦PERSON_1⟧", "⟦DNI_NIF_1⟧", "⟦ADDRESS_1⟧"),
      h("p", {
        class: "panel-note",
        text: "Opaque and obvious. Reverses tolerantly, even if the model reformats the text around it.",
      }),
    ),
    h(
      "div",
      { class: "cmp-col" },
      h("div", { class: "lab", text: "surrogates" }),
      sentence("Carmen Ortega Ruiz", "71625438B", "Calle de Toledo 48"),
      h("p", {
        class: "panel-note",
        text: "Reads as ordinary text, so the model has no tokens to trip over. Reverses on an exact string match, and looks entirely legitimate if you forget to reverse it.",
      }),
    ),
  );
  const toggle = h(
    "button",
    {
      type: "button",
      class: "btn btn-ghost btn-sm cmp-toggle",
      "aria-expanded": "false",
      "aria-controls": "surrogateCmp",
    },
    h("span", { text: "See the difference" }),
    icon("i-chevron"),
  );
  toggle.addEventListener("click", () => {
    const open = body.hidden;
    body.hidden = !open;
    toggle.setAttribute("aria-expanded", open ? "true" : "false");
  });
  return h("div", { class: "cmp" }, toggle, body);
}
