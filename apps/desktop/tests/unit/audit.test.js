import { test } from "node:test";
import assert from "node:assert/strict";
import {
  SECRET_LABELS,
  SECRET_TYPES,
  censorParts,
  credLabel,
  redactionIntro,
  redactionNote,
  rotateUrlFor,
  scanRequest,
  sourceStateWord,
  targetOn,
  timeAgo,
} from "../../src/main/logic/audit.js";

test("credential labels: the provider's spelling, then the rest in lower case", () => {
  assert.equal(SECRET_TYPES.length, 55);
  assert.equal(new Set(SECRET_TYPES).size, 55);
  const cases = [
    ["gitlab_runner_token", "GitLab runner token"],
    ["slack_webhook", "Slack webhook"],
    ["huggingface_token", "Hugging Face token"],
    ["xai_key", "xAI key"],
    ["npm_token", "npm token"],
    ["planetscale_token", "PlanetScale token"],
    ["stripe_secret_key", "Stripe secret key"],
    ["github_fine_grained_pat", "GitHub fine-grained PAT"],
    ["paypal_braintree_token", "Braintree token"],
    ["replicate_key", "Replicate token"],
    ["credentialed_url", "URL with password"],
    ["generic_secret", "Secret"],
    ["flyio_token", "Fly.io token"],
    ["email", "email"],
    ["tax_id_extra", "tax id extra"],
  ];
  for (const [type, label] of cases) assert.equal(credLabel(type), label, type);
  for (const t of SECRET_TYPES) assert.ok(SECRET_LABELS[t] && !SECRET_LABELS[t].includes("_"), t);
});

test("rotation pages, with a web search for types without one", () => {
  assert.equal(rotateUrlFor("github_fine_grained_pat"), rotateUrlFor("github_token"));
  assert.match(rotateUrlFor("openai_key"), /^https:\/\/platform\.openai\.com\//);
  assert.equal(rotateUrlFor("cohere_key"), "https://www.google.com/search?q=rotate+Cohere%20key");
  assert.equal(rotateUrlFor("my_new_type"), "https://www.google.com/search?q=rotate+my%20new%20type");
});

test("ages", () => {
  const now = 10_000_000_000;
  const cases = [
    [now + 5000, "just now"],
    [now - 59_400, "just now"],
    [now - 60_000, "1m ago"],
    [now - 59 * 60_000, "59m ago"],
    [now - 3600_000 * 3, "3h ago"],
    [now - 3600_000 * 23.4, "23h ago"],
    [now - 3600_000 * 30, "date"],
  ];
  for (const [t, want] of cases)
    assert.equal(
      timeAgo(t, now, () => "date"),
      want,
      String(now - t),
    );
});

test("censored previews cut at the first ellipsis and end at a second", () => {
  assert.equal(censorParts("plain"), null);
  assert.deepEqual(censorParts("sk-…9fQ2"), { before: "sk-", after: "9fQ2" });
  assert.deepEqual(censorParts("a…b…c"), { before: "a", after: "b" });
});

test("targets and the scan request", () => {
  const t = { id: "x" };
  const off = { id: "y", defaultOn: false };
  assert.equal(targetOn(t, null), true);
  assert.equal(targetOn(off, null), false);
  assert.equal(targetOn(off, new Set(["y"])), true);
  assert.equal(targetOn(t, new Set()), false);
  assert.deepEqual(scanRequest("m", new Set(["a", "b"]), 90, "balanced"), {
    modules: ["m"],
    targets: { m: ["a", "b"] },
    sinceDays: 90,
    tier: "balanced",
  });
  assert.deepEqual(scanRequest("m", new Set(), null, ""), {
    modules: ["m"],
    targets: {},
    sinceDays: null,
    tier: "fast",
  });
  assert.equal(sourceStateWord({ present: false, targets: [t] }), "not found");
  assert.equal(sourceStateWord({ present: true, targets: [t] }), "1 target");
  assert.equal(sourceStateWord({ present: true, targets: [t, off] }), "2 targets");
  assert.equal(sourceStateWord({ present: true, targets: [] }), "ready");
});

test("redaction notes: how much, where, and what was left with the reason", () => {
  const skip = (name, why) => ({ masked: 0, source: `/home/u/.claude/${name}`, skipped: why });
  const cases = [
    ["copy", [], "Nothing to mask: no credentials or personal data found in the histories."],
    [
      "in-place",
      [skip("a.jsonl", "too large to redact")],
      "Nothing was masked. Left as they were: a.jsonl (too large to redact).",
    ],
    ["in-place", [{ masked: 2 }, { masked: 1 }], "Masked 3 item(s) in place; no unmasked copy was kept."],
    [
      "copy",
      [{ masked: 2, outDir: "/d/redacted-histories" }, ...["a", "b", "c", "d", "e"].map((n) => skip(n, "why"))],
      "Masked 2 item(s) into copies in /d/redacted-histories; the originals are unchanged. Left as they were: a (why), b (why), c (why), 2 more.",
    ],
  ];
  for (const [mode, reply, note] of cases) assert.equal(redactionNote(mode, reply), note);
});

test("redaction notes name the files of the run that redaction leaves, grouped by why", () => {
  const shell = "shell history, which a running shell writes back from its memory when it exits";
  const config = "a configuration file, which its tools read the real value from";
  const run = (...left) => ({ runId: 3, notRewritten: left.map(([src, why]) => ({ src, why })) });
  const shellRun = run(["~/.bash_history", shell], ["~/.env", config], ["~/.zsh_history", shell]);
  const intro =
    `Redaction rewrites the AI-assistant histories only. It leaves as they are: ~/.bash_history, ~/.zsh_history (${shell}); ` +
    `~/.env (${config}). Rotate those secrets, then remove them there yourself.`;
  assert.equal(redactionIntro(shellRun), intro);
  assert.equal(redactionNote("in-place", [], shellRun), `Nothing to mask in the AI-assistant histories. ${intro}`);
  assert.equal(
    redactionNote("in-place", [{ masked: 2 }], shellRun),
    `Masked 2 item(s) in place; no unmasked copy was kept. ${intro}`,
  );
  const many = run(...["a", "b", "c", "d", "e"].map((f) => [`~/.${f}`, config]));
  assert.match(redactionIntro(many), /: ~\/\.a, ~\/\.b, ~\/\.c \(a configuration file[^)]*\); 2 more\. Rotate/);
  // A run whose files it all rewrites, or one that names none: the notes as before.
  for (const state of [run(), { runId: 4 }, null, run(["", config], ["~/.x", 7])]) {
    assert.equal(
      redactionIntro(state),
      "Redaction masks what Oskra finds in the AI-tool histories, in the files themselves or in copies in Oskra's data folder. No unmasked copy is kept.",
    );
    assert.equal(
      redactionNote("copy", [], state),
      "Nothing to mask: no credentials or personal data found in the histories.",
    );
  }
});
