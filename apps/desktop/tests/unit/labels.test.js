import { test } from "node:test";
import assert from "node:assert/strict";
import {
  lenBucket,
  tierLabel,
  badgeLook,
  problemLine,
  modeHint,
  mapStateTexts,
  progressPercent,
  themePin,
  aboutEngineText,
} from "../../src/main/logic/labels.js";
import { TOKEN_RE, splitTokens, formatCounts, distinctTokens } from "../../src/main/logic/tokens.js";
import { buildExampleReply } from "../../src/main/logic/reply.js";

test("length buckets never record an exact length", () => {
  const cases = [
    [0, "0"],
    [1, "<200"],
    [199, "<200"],
    [200, "<1k"],
    [999, "<1k"],
    [1000, "<5k"],
    [4999, "<5k"],
    [5000, "<20k"],
    [19999, "<20k"],
    [20000, ">=20k"],
    [1e6, ">=20k"],
  ];
  for (const [n, want] of cases) assert.equal(lenBucket(n), want, String(n));
});

test("engine badge looks", () => {
  assert.equal(tierLabel("full"), "full · offline");
  assert.equal(tierLabel("regex"), "lite · offline");
  assert.equal(tierLabel("lite"), "lite · offline");
  assert.equal(tierLabel("maximum"), "maximum · offline");
  assert.equal(tierLabel(""), "offline");
  assert.equal(tierLabel(undefined), "offline");
  assert.deepEqual(badgeLook(null), { cls: "badge err", text: "sidecar down" });
  assert.deepEqual(badgeLook({ ready: false, tier: "full" }), { cls: "badge pending", text: "starting…" });
  assert.deepEqual(badgeLook({}), { cls: "badge pending", text: "starting…" });
  assert.deepEqual(badgeLook({ ready: true, tier: "regex" }), { cls: "badge", text: "lite · offline" });
  // A problem while not ready is a start that keeps failing; while ready the badge stays.
  assert.deepEqual(badgeLook({ ready: false, problem: "The masking service cannot be started" }), {
    cls: "badge err",
    text: "sidecar down",
  });
  assert.deepEqual(badgeLook({ ready: true, tier: "full", problem: "mapping store cannot be written" }), {
    cls: "badge",
    text: "full · offline",
  });
});

test("problem lines", () => {
  const cases = [
    [{ problem: "mapping store cannot be written (EROFS)" }, "Mapping store cannot be written (EROFS)"],
    [{ problem: "The masking service cannot be started" }, "The masking service cannot be started"],
    [{ problem: "" }, ""],
    [{ problem: 7 }, ""],
    [{}, ""],
    [null, ""],
  ];
  for (const [reply, want] of cases) assert.equal(problemLine(reply), want, JSON.stringify(reply));
});

test("About engine line", () => {
  assert.equal(aboutEngineText(null), "not running");
  assert.equal(aboutEngineText({ ready: false }), "starting…");
  assert.equal(aboutEngineText({ ready: true, tier: "full" }), "full · on this device");
  assert.equal(aboutEngineText({ ready: true, tier: "regex" }), "regex · on this device");
  assert.equal(aboutEngineText({ ready: true }), "starting · on this device");
});

test("hints and mapping fates follow mode, persistence and mapping", () => {
  assert.match(modeHint("mask", true, false), /saved on this device\.$/);
  assert.match(modeHint("mask", false, true), /Keep this app open/);
  assert.match(modeHint("unmask", false, true), /^Putting the original/);
  assert.match(modeHint("unmask", true, false), /^Nothing to restore yet/);
  assert.equal(mapStateTexts(true, true).ledger, "Encrypted on this device until you forget it.");
  assert.equal(mapStateTexts(false, false).ledger, "Will live in memory only.");
  assert.equal(
    mapStateTexts(false, true).files,
    "Mapping active. Masked files can be restored. Lives in memory only. Gone when you quit.",
  );
  assert.equal(
    mapStateTexts(true, false).files,
    "No mapping yet. Anonymize something before you try to restore a file.",
  );
});

test("progress lines and theme pins", () => {
  assert.equal(progressPercent("model 42% (500 MB)"), 42);
  assert.equal(progressPercent("120% and 30%"), 120);
  assert.equal(progressPercent("done"), null);
  assert.equal(themePin("dark"), "dark");
  assert.equal(themePin("light"), "light");
  for (const v of [null, "", "system", "Dark", "blue"]) assert.equal(themePin(v), null);
});

test("tokens: pattern, split, counts", () => {
  const text = "Hi ⟦PERSON_1⟧, ⟦person_2⟧ ⟦EMAIL_1⟧⟦PERSON_1⟧";
  assert.deepEqual(text.match(TOKEN_RE), ["⟦PERSON_1⟧", "⟦EMAIL_1⟧", "⟦PERSON_1⟧"]);
  const parts = splitTokens(text);
  assert.equal(parts.map((p) => p.value).join(""), text);
  assert.equal(parts.filter((p) => p.kind === "token").length, 3);
  assert.deepEqual(distinctTokens(text), ["⟦PERSON_1⟧", "⟦EMAIL_1⟧"]);
  assert.equal(formatCounts({ person: 2, email: 1 }), "person:2  email:1");
  assert.equal(formatCounts({}), "no entities found");
  assert.equal(formatCounts(undefined), "no entities found");
});

test("example reply", () => {
  const full = buildExampleReply("⟦DNI_NIF_1⟧ ⟦PERSON_1⟧ ⟦PERSON_2⟧ ⟦IBAN_1⟧ ⟦PERSON_1⟧ ⟦EMAIL_1⟧");
  assert.equal(
    full,
    [
      "Summary of the deed for ⟦PERSON_1⟧:",
      "",
      "· The sale is between ⟦PERSON_1⟧ and ⟦DNI_NIF_1⟧.",
      "· The signing date and the agreed amount are still missing.",
      "· Check the contact and payment details: ⟦PERSON_2⟧, ⟦IBAN_1⟧, ⟦EMAIL_1⟧.",
      "",
      "Want me to draft the payment clause?",
    ].join("\n"),
  );
  assert.match(
    buildExampleReply("⟦IBAN_1⟧ ⟦EMAIL_1⟧"),
    /^Summary of the deed for ⟦IBAN_1⟧:\n\n· The sale is between ⟦IBAN_1⟧ and ⟦EMAIL_1⟧\.\n/,
  );
  const none = buildExampleReply("nothing here");
  assert.match(none, /^Summary of the deed for the buyer:\n\n· The sale is between the buyer\.\n/);
  assert.doesNotMatch(none, /contact and payment/);
});
