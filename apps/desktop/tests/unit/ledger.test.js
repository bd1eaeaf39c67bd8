import { test } from "node:test";
import assert from "node:assert/strict";
import { alignMapping, ledgerCountLabel } from "../../src/main/logic/ledger.js";

test("aligns originals and counts repeats", () => {
  const src = "Ana Ruiz met Luis Gil. Ana Ruiz paid.";
  const out = "⟦PERSON_1⟧ met ⟦PERSON_2⟧. ⟦PERSON_1⟧ paid.";
  assert.deepEqual(alignMapping(src, out), [
    { token: "⟦PERSON_1⟧", original: "Ana Ruiz", n: 2 },
    { token: "⟦PERSON_2⟧", original: "Luis Gil", n: 1 },
  ]);
});

test("a token at the very end takes the rest of the source", () => {
  assert.deepEqual(alignMapping("Mail me at a@b.example", "Mail me at ⟦EMAIL_1⟧"), [
    { token: "⟦EMAIL_1⟧", original: "a@b.example", n: 1 },
  ]);
});

test("alignment failures make every original unknown", () => {
  const cases = [
    ["adjacent tokens", "Ana Ruiz García", "⟦PERSON_1⟧⟦PERSON_2⟧ x"],
    ["source does not start with the first literal", "Hi Ana, bye", "Hello ⟦PERSON_1⟧, bye"],
    ["literal missing from the source", "Ana called Bo", "⟦PERSON_1⟧ wrote ⟦PERSON_2⟧"],
  ];
  for (const [name, src, out] of cases) {
    const rows = alignMapping(src, out);
    assert.ok(rows.length > 0, name);
    assert.ok(
      rows.every((r) => r.original === null),
      name,
    );
  }
});

test("an empty original counts as none; no tokens gives no rows", () => {
  assert.deepEqual(alignMapping("a  b", "a ⟦X_1⟧ b"), [{ token: "⟦X_1⟧", original: null, n: 1 }]);
  assert.deepEqual(alignMapping("plain", "plain"), []);
});

test("rows are ordered by type, then numerically by counter", () => {
  const toks = Array.from({ length: 11 }, (_, i) => `⟦PERSON_${11 - i}⟧`).join(" ");
  const rows = alignMapping(toks, `${toks} ⟦EMAIL_1⟧`);
  const order = rows.map((r) => r.token);
  assert.equal(order[0], "⟦EMAIL_1⟧");
  assert.deepEqual(
    order.slice(1),
    Array.from({ length: 11 }, (_, i) => `⟦PERSON_${i + 1}⟧`),
  );
});

test("count label", () => {
  assert.equal(ledgerCountLabel([]), "");
  assert.equal(ledgerCountLabel([{}]), "1 value");
  assert.equal(ledgerCountLabel([{}, {}]), "2 values");
});
