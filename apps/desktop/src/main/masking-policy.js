// The masking policy every masking call sends, and the surrogate choice that shapes it. The
// choice is the Data group's to change; it is kept in local storage across launches.
import { storageGet, storageSet } from "./dom.js";
import { buildPolicy } from "./logic/policy.js";

let surrogates = storageGet("oskra.pseudoMode") === "1";

/** Whether values are masked as realistic fakes instead of tokens. */
export function surrogatesOn() {
  return surrogates;
}

export function setSurrogates(on) {
  surrogates = on;
  storageSet("oskra.pseudoMode", on ? "1" : "0");
}

export function policy() {
  return buildPolicy(surrogates);
}
