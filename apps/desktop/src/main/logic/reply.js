// The walkthrough's example model reply, built from the tokens the engine
// just produced so that restoring it is a genuine reversal.
import { distinctTokens } from "./tokens.js";

export function buildExampleReply(masked) {
  const tokens = distinctTokens(masked);
  const person = tokens.find((t) => t.startsWith("⟦PERSON")) ?? tokens[0] ?? null;
  const other = tokens.find((t) => t !== person) ?? null;
  const rest = tokens.filter((t) => t !== person && t !== other);
  const who = person ?? "the buyer";
  const lines = [
    `Summary of the deed for ${who}:`,
    "",
    `· The sale is between ${who}${other ? ` and ${other}` : ""}.`,
    "· The signing date and the agreed amount are still missing.",
  ];
  if (rest.length) lines.push(`· Check the contact and payment details: ${rest.join(", ")}.`);
  lines.push("", "Want me to draft the payment clause?");
  return lines.join("\n");
}
