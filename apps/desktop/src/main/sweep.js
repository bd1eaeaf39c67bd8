// The censor-bar device: tokens set as typography, and a black bar that
// sweeps over each one while its label settles underneath.
import { h } from "./dom.js";

const SWEEP_MS = 620;
export const SWEEP_CAP = 40;

/** Fills el with the token's three pieces: muted brackets around a bold body. */
export function paintToken(el, token) {
  el.replaceChildren(
    h("span", { class: "brk", text: "⟦" }),
    h("b", { class: "tok-b", text: token.slice(1, -1) }),
    h("span", { class: "brk", text: "⟧" }),
  );
}

/** A token element: label plus (optionally) its bar. */
export function tokenElement(token, withBar = true) {
  const label = h("span", { class: "tok-t" });
  paintToken(label, token);
  const el = h("span", { class: "tok" }, label);
  if (withBar) el.append(h("span", { class: "swipe" }));
  return el;
}

const endTimers = new WeakMap();

/**
 * Plays the sweep over the tokens in host. `fresh` says every token element
 * was just created, so their animations start anew without forcing a layout.
 */
export function playSweep(host, stagger, fresh = false) {
  const toks = host.querySelectorAll(".tok");
  toks.forEach((t, i) => t.style.setProperty("--d", `${Math.min(i, SWEEP_CAP) * stagger}ms`));
  host.classList.remove("playing");
  if (!fresh) void host.offsetWidth; // restart the animation on elements that stay
  host.classList.add("playing");
  clearTimeout(endTimers.get(host));
  endTimers.set(
    host,
    setTimeout(() => host.classList.remove("playing"), SWEEP_MS + Math.min(toks.length, SWEEP_CAP) * stagger + 80),
  );
}
