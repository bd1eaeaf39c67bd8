import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { suite, fake } from "./harness.js";

const env = suite({ before, after });
const ONBOARDED = { "oskra.onboarded": "1", "oskra.coach": "done" };

const MODULES = [
  {
    id: "ai-assistants",
    title: "AI assistant histories",
    description: "Sessions.",
    kind: "both",
    defaultOn: true,
    present: true,
    acceptsFolders: false,
    targets: [
      { id: "claude-code", label: "Claude Code", count: 3 },
      { id: "codex", label: "Codex CLI", count: 1 },
      { id: "aider", label: "Aider" },
    ],
  },
  {
    id: "clipboard",
    title: "Clipboard manager",
    description: "Copies.",
    kind: "both",
    defaultOn: true,
    present: false,
    acceptsFolders: false,
    targets: [],
  },
  {
    id: "config-files",
    title: "Configuration files",
    description: "Creds.",
    kind: "secrets",
    defaultOn: false,
    present: true,
    acceptsFolders: true,
    targets: [{ id: "cloud", label: "Cloud CLIs", count: 2 }],
  },
];
const loc = (i) => ({ preview: `ghp_…${i}${i}${i}${i}`, tool: "bash", src: "~/.bash_history", line: i + 1 });
const STATE = {
  runId: 9,
  scannedAt: Date.now() - 120_000,
  sessions: 4,
  tools: ["Claude Code", "GPaste"],
  total: 23,
  secretTotal: 17,
  piiTotal: 6,
  modules: ["ai-assistants"],
  previousScannedAt: Date.now() - 7200_000,
  totalDelta: 3,
  rotated: [],
  groups: [
    { type: "github_token", kind: "secret", count: 12, high: true, delta: 2, locations: [0, 1, 2, 3, 4].map(loc) },
    { type: "cohere_key", kind: "secret", count: 5, high: false, locations: [0, 1, 2, 3, 4, 5, 6, 7].map(loc) },
    {
      type: "email",
      kind: "pii",
      count: 6,
      high: false,
      locations: [{ preview: "no-ellipsis", tool: "Claude Code", src: "~/.claude/x.jsonl" }],
    },
  ],
};

async function open(replies = {}, opts = {}) {
  const o = await env.open("index.html", {
    storage: ONBOARDED,
    cfg: { replies: { audit_modules: MODULES, audit_jobs: [], audit_runs: [], audit_run: null, ...replies } },
    ...opts,
  });
  await o.page.waitForSelector("#app:not([hidden])");
  return o;
}
const calls = (page, cmd) =>
  page.evaluate((c) => window.__fake.calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);

describe("audit", () => {
  test("first opening: no run shows the first-run block; the sheet selects the first present default source", async () => {
    const { page, context, errors } = await open();
    await page.click("#tab-audit");
    await page.waitForSelector("#auditEmpty:not([hidden])");
    assert.deepEqual(await page.locator("#auditEmpty p").allTextContents(), [
      "Nothing audited yet.",
      "Scan the places sensitive data collects on this machine — AI assistant histories, config files, shell history, your clipboard manager — for leaked credentials and personal data.",
    ]);
    assert.equal(await page.locator("#auditScans").isHidden(), true);
    await page.click("#auditNew");
    await page.waitForSelector("#scanSheet:not([hidden])");
    const rows = await page
      .locator(".source")
      .evaluateAll((rs) =>
        rs.map((r) => [r.dataset.id, r.getAttribute("aria-checked"), r.querySelector(".source-state").textContent]),
      );
    assert.deepEqual(rows, [
      ["ai-assistants", "true", "3 targets"],
      ["clipboard", "false", "not found"],
      ["config-files", "false", "1 target"],
    ]);
    assert.equal(await page.locator("#scanHint").textContent(), "Scanning ai assistant histories.");
    const chips = await page.locator(".source.is-selected .chip").allTextContents();
    assert.deepEqual(chips, ["Claude Code · 3", "Codex CLI · 1", "Aider"]);
    await page.click('.source[data-id="clipboard"]', { force: true });
    assert.equal(await page.locator('.source[data-id="clipboard"]').getAttribute("aria-checked"), "false");
    await page.keyboard.press("Escape");
    assert.equal(await page.locator("#scanSheet").isHidden(), true);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("nothing present and on by default: nothing selected, start disabled", async () => {
    const { page, context } = await open({
      audit_modules: MODULES.map((m) => ({ ...m, defaultOn: m.id === "clipboard" })),
    });
    await page.click("#tab-audit");
    await page.click("#auditNew");
    await page.waitForSelector("#scanSheet:not([hidden])");
    assert.equal(await page.locator("#scanHint").textContent(), "Pick a source to scan.");
    assert.equal(await page.locator("#startScan").isDisabled(), true);
    await page.mouse.click(5, 5); // the dimmed backdrop
    assert.equal(await page.locator("#scanSheet").isHidden(), true);
    await context.close();
  });

  test("chips, folders, look-back and depth make the request", async () => {
    const { page, context } = await open({ audit_start: { id: "j1", status: "running" } });
    await page.click("#tab-audit");
    const start = async () => {
      await page.click("#auditNew");
      await page.waitForSelector("#scanSheet:not([hidden])");
    };
    await start();
    await page.click('.source.is-selected .chip:has-text("Aider")');
    await page.click('#segSince button:has-text("90d")');
    await page.click('#segDepth button:has-text("Thorough")');
    await page.click("#startScan");
    assert.equal(await page.locator("#scanSheet").isHidden(), true);
    await start();
    for (const label of ["Claude Code", "Codex CLI"])
      await page.click(`.source.is-selected .chip:has-text("${label}")`);
    await page.click('#segSince button:has-text("All")');
    await page.click("#startScan");
    await start();
    await fake(page, () => {
      window.oskra.dialog.open = async () => "/home/u/work";
    });
    await page.click('.source[data-id="config-files"]');
    await page.click(".chip-add");
    assert.deepEqual(
      await page
        .locator(".source.is-selected .chip")
        .evaluateAll((cs) => cs.map((c) => [c.textContent, c.getAttribute("aria-pressed")])),
      [
        ["Cloud CLIs · 2", "false"],
        ["/home/u/work", "true"],
        ["+ Folder…", null],
      ],
    );
    await page.click("#startScan");
    assert.deepEqual(
      (await calls(page, "audit_start")).map((a) => a.request),
      [
        {
          modules: ["ai-assistants"],
          targets: { "ai-assistants": ["claude-code", "codex"] },
          sinceDays: 90,
          tier: "balanced",
        },
        { modules: ["ai-assistants"], targets: {}, sinceDays: null, tier: "balanced" },
        { modules: ["config-files"], targets: { "config-files": ["/home/u/work"] }, sinceDays: null, tier: "balanced" },
      ],
    );
    await context.close();
  });

  test("a failed start is said in the status bar", async () => {
    const { page, context } = await env.open("index.html", {
      storage: ONBOARDED,
      cfg: {
        replies: { audit_modules: MODULES, audit_jobs: [], audit_runs: [], audit_run: null },
        fail: { audit_start: "Add a folder to scan first." },
      },
    });
    await page.waitForSelector("#app:not([hidden])");
    await page.click("#tab-audit");
    await page.click("#auditNew");
    await page.click("#startScan");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Scan failed"));
    assert.equal(await page.locator("#status").textContent(), "Scan failed to start: Add a folder to scan first.");
    await context.close();
  });

  test("jobs are polled every 700 ms while one runs; its end loads the new run", async () => {
    const runs = Array.from({ length: 8 }, (_, i) => ({
      id: 20 - i,
      scannedAt: Date.now() - (i + 1) * 60_000,
      total: i,
      modules: i ? ["ai-assistants", "gone-module"] : [],
    }));
    const { page, context } = await open(
      {
        audit_jobs: [
          { id: "j1", status: "running", step: "Scanning shell history · 2 of 9 files", startedAt: 1, scanned: 2 },
        ],
        audit_runs: runs,
      },
      { clock: true },
    );
    await page.click("#tab-audit");
    await page.waitForSelector(".scan-row.is-running");
    const scans = await page.locator(".scan-row").allInnerTexts();
    assert.equal(scans.length, 7);
    assert.match(scans[0], /^Scanning shell history · 2 of 9 files\s+scanning…\s+cancel$/);
    assert.match(scans[1], /^scan · 1m ago\s+0 findings$/);
    assert.match(scans[2], /^AI assistant histories, gone-module · 2m ago\s+1 finding$/);
    const polls = async () => (await calls(page, "audit_jobs")).length;
    const before = await polls();
    await page.clock.runFor(2100);
    assert.equal((await polls()) - before, 3, "three polls in 2.1 s");
    const loadsBefore = (await calls(page, "audit_run")).length;
    await fake(
      page,
      (state) => {
        window.__fake.replies.audit_jobs = [];
        window.__fake.replies.audit_run = state;
      },
      STATE,
    );
    await page.clock.runFor(700);
    await page.waitForSelector("#auditFindings:not([hidden])");
    const polled = await polls();
    await page.clock.runFor(2100);
    assert.equal(await polls(), polled, "no more polls once no job runs");
    assert.deepEqual((await calls(page, "audit_run")).slice(loadsBefore), [{ id: null }]);
    assert.equal(await page.locator("#auditScans").isHidden(), true, "no job: the Scans section is hidden");
    await context.close();
  });

  test("findings: groups, previews, more-lines, change and rotation", async () => {
    const state = { ...STATE, scannedAt: Date.now() - 120_000, previousScannedAt: Date.now() - 7200_000 };
    const { page, context, errors } = await open({
      audit_run: state,
      audit_runs: [{ id: 9, scannedAt: state.scannedAt, total: 23, modules: ["ai-assistants"] }],
    });
    await page.click("#tab-audit");
    await page.waitForSelector("#auditFindings:not([hidden])");
    assert.equal(await page.locator("#auditLastScan").textContent(), "AI assistant histories · 2m ago");
    assert.deepEqual(
      [await page.locator("#auditSecretCount").textContent(), await page.locator("#auditPiiCount").textContent()],
      ["17", "6"],
    );
    assert.equal(await page.locator("#auditChange").innerText(), "+3 since the previous scan (2h ago)");
    assert.equal(await page.locator("#auditRotated").isHidden(), true);
    const heads = await page.locator("#auditSecretList .group-head").allInnerTexts();
    assert.match(heads[0], /GitHub token\s+×12\s+\+2\s+Rotate →/);
    assert.match(heads[1], /Cohere key\s+×5\s+Rotate →/);
    assert.equal(
      await page.locator("#auditSecretList .group-action").nth(1).getAttribute("href"),
      "https://www.google.com/search?q=rotate+Cohere%20key",
    );
    await page.click("#auditSecretList .group-head >> nth=0");
    assert.equal(await page.locator("#auditSecretList .group-head").first().getAttribute("aria-expanded"), "true");
    const first = await page.locator("#auditSecretList .group").first().locator(".loc, .loc-more").allInnerTexts();
    assert.equal(first.length, 6);
    assert.equal(first[5], "…and 7 more");
    assert.equal(await page.locator("#auditSecretList .group").first().locator(".loc .censor").count(), 5);
    assert.match(first[0], /^ghp_\s*0000\s+bash\s+~\/\.bash_history:1$/);
    assert.equal(await page.locator("#auditSecretList .group").nth(1).locator(".loc, .loc-more").count(), 5);

    await page.click("#auditSecretList .group-action >> nth=0");
    assert.equal(await page.locator("#auditSecretList .group-action").first().textContent(), "rotated ✓");
    assert.equal(await page.locator("#auditRotated").textContent(), "1 of 2 rotated");
    assert.equal(
      await page.locator("#auditSecretList .group-head").first().getAttribute("aria-expanded"),
      "true",
      "the link does not toggle",
    );
    await page.click("#auditSecretList .group-action >> nth=0");
    await sleep(100);
    assert.deepEqual(await calls(page, "audit_rotate"), [{ type: "github_token", rotated: true }]);
    assert.deepEqual(await page.evaluate(() => window.__fake.opened), [
      "https://github.com/settings/tokens",
      "https://github.com/settings/tokens",
    ]);

    await page.click("#findTabPii");
    assert.equal(await page.locator("#auditScope").textContent(), "6 personal-data item(s) across 2 source(s).");
    await page.click("#auditPiiList .group-head");
    assert.match(await page.locator("#auditPiiList .loc").first().innerText(), /^no-ellipsis/);
    assert.equal(await page.locator("#auditPiiList .censor").count(), 0);
    assert.equal(await page.locator("#auditPiiList .group-action").textContent(), "personal data");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a run that found nothing says so, with its sources and time", async () => {
    const { page, context } = await open({
      audit_run: { ...STATE, scannedAt: Date.now() - 180_000, groups: [], total: 0, secretTotal: 0, piiTotal: 0 },
    });
    await page.click("#tab-audit");
    await page.waitForFunction(() => document.querySelector("#auditEmpty p").textContent === "Nothing found.");
    assert.deepEqual(await page.locator("#auditEmpty p").allTextContents(), [
      "Nothing found.",
      "AI assistant histories · 3m ago: no credentials or personal data found.",
    ]);
    assert.equal(await page.locator("#auditFindings").isHidden(), true);
    await context.close();
  });

  test("redaction: copies at once, in place only after the confirmation", async () => {
    const { page, context } = await open({
      audit_run: STATE,
      sanitize_history: [
        { masked: 4, source: "/h/.claude/a.jsonl", outDir: "/data/redacted-histories" },
        { masked: 3, source: "/h/.claude/b.jsonl", outDir: "/data/redacted-histories" },
        { masked: 0, source: "/h/.codex/c.jsonl", skipped: "being written by its tool" },
      ],
    });
    await page.click("#tab-audit");
    await page.waitForSelector("#auditFindings:not([hidden])");
    await page.click("#findTabPii");
    assert.equal(
      await page.locator("#auditRedactNote").textContent(),
      "Redaction masks what Oskra finds in the AI-tool histories, in the files themselves or in copies in Oskra's data folder. No unmasked copy is kept.",
    );
    await page.click("#auditRedactInPlace");
    await sleep(100);
    assert.deepEqual(await calls(page, "sanitize_history"), []);
    assert.equal(
      await page.locator("#auditRedactNote").textContent(),
      "Redaction masks what Oskra finds in the AI-tool histories, in the files themselves or in copies in Oskra's data folder. No unmasked copy is kept.",
    );
    await page.click("#auditRedactCopies");
    await page.waitForFunction(() => document.getElementById("auditRedactNote").textContent.startsWith("Masked"));
    assert.equal(
      await page.locator("#auditRedactNote").textContent(),
      "Masked 7 item(s) into copies in /data/redacted-histories; the originals are unchanged. Left as they were: c.jsonl (being written by its tool).",
    );
    await fake(page, () => {
      window.oskra.dialog.confirm = async (text, opts) => {
        window.__fake.asked = [text, opts];
        return true;
      };
    });
    await page.click("#auditRedactInPlace");
    await page.waitForFunction(() => document.getElementById("auditRedactNote").textContent.includes("in place"));
    assert.equal(
      await page.locator("#auditRedactNote").textContent(),
      "Masked 7 item(s) in place; no unmasked copy was kept. Left as they were: c.jsonl (being written by its tool).",
    );
    assert.deepEqual(await page.evaluate(() => window.__fake.asked), [
      "Rewrite the original files in place? No unmasked copy is kept, so what is masked cannot be brought back.",
      { title: "Redact in place", kind: "warning" },
    ]);
    assert.deepEqual(await calls(page, "sanitize_history"), [
      { mode: "copy", tier: "fast" },
      { mode: "in-place", tier: "fast" },
    ]);
    await fake(page, () => {
      window.__fake.fail.sanitize_history = "sidecar not ready";
    });
    await page.click("#auditRedactCopies");
    await page.waitForFunction(() =>
      document.getElementById("auditRedactNote").textContent.startsWith("Redaction failed"),
    );
    assert.equal(await page.locator("#auditRedactNote").textContent(), "Redaction failed: sidecar not ready");
    await context.close();
  });

  test("redaction: each run shows its own note, and one of shell history names the files left as they are", async () => {
    const why = "shell history, which a running shell writes back from its memory when it exits";
    const shell = {
      ...STATE,
      runId: 10,
      modules: ["shell-history"],
      tools: [],
      piiTotal: 0,
      groups: STATE.groups.slice(0, 1),
      notRewritten: [{ src: "~/.bash_history", why }],
    };
    const runs = [
      { id: 10, scannedAt: shell.scannedAt, total: 12, modules: ["shell-history"] },
      { id: 9, scannedAt: STATE.scannedAt, total: 23, modules: ["ai-assistants"] },
    ];
    // A finished job keeps the list of scans shown.
    const { page, context } = await open({
      audit_run: shell,
      audit_runs: runs,
      audit_jobs: [{ id: "j0", status: "done", startedAt: 1, scanned: 3 }],
      sanitize_history: [],
    });
    const note = () => page.locator("#auditRedactNote").textContent();
    const left = `Redaction rewrites the AI-assistant histories only. It leaves as they are: ~/.bash_history (${why}). Rotate those secrets, then remove them there yourself.`;
    await page.click("#tab-audit");
    await page.waitForSelector("#auditFindings:not([hidden])");
    await page.click("#findTabPii");
    assert.equal(await note(), left);
    await page.click("#auditRedactCopies");
    await page.waitForFunction(() => document.getElementById("auditRedactNote").textContent.startsWith("Nothing"));
    assert.equal(await note(), `Nothing to mask in the AI-assistant histories. ${left}`);
    const show = async (state, row) => {
      await fake(page, (s) => (window.__fake.replies.audit_run = s), state);
      await page.locator(".scan-row").nth(row).click();
      await page.waitForFunction(
        (id) => document.querySelector(".scan-row.is-shown")?.textContent.includes(id),
        row ? "23" : "12",
      );
    };
    await show(STATE, 1);
    assert.equal(
      await note(),
      "Redaction masks what Oskra finds in the AI-tool histories, in the files themselves or in copies in Oskra's data folder. No unmasked copy is kept.",
    );
    await show(shell, 0);
    assert.equal(await note(), `Nothing to mask in the AI-assistant histories. ${left}`);
    await context.close();
  });
});
