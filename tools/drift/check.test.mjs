import assert from "node:assert/strict";
import { test } from "node:test";

import { readFileSync } from "node:fs";
import { join } from "node:path";

import {
  compareAllocator,
  compareCommands,
  compareVariables,
  findDrift,
  mcpSources,
  nativeContract,
  pageCalls,
  readPending,
  repoRoot,
  variablesRead,
} from "./check.mjs";

test("the pages, the native side and the service agree", async () => {
  assert.deepEqual(await findDrift(), []);
});

const table = [
  {
    name: "mask",
    args: [
      { key: "text", kind: "text", required: true },
      { key: "mappingId", kind: "text", required: false },
    ],
  },
  { name: "set_persist", args: [{ key: "enabled", kind: "boolean", required: true }] },
  { name: "set_countries", args: [{ key: "countries", kind: "textList", required: true }] },
  { name: "record_event", args: [{ key: "metrics", kind: "any", required: true }] },
  { name: "status", args: [] },
];

const commandCases = [
  {
    name: "calls that fit",
    page: `invoke("mask", { text, mappingId: null }); bridge.invoke("status");
      invoke("set_persist", { enabled: !off }); invoke("set_countries", { countries: ["ES", "IT"] });
      invoke("record_event", { metrics: { op: "x" } });
      async function invoke(cmd, args) { return window.oskra.invoke(cmd, args); }
      async function run({ call }) { return invoke(call); }`,
    expect: [],
  },
  {
    name: "a command the table lacks",
    page: `invoke("download_model")`,
    expect: [/invoke "download_model", which the native command table does not have/],
  },
  {
    name: "the same, listed as not built yet",
    page: `invoke("download_model")`,
    pending: "command download_model",
    expect: [],
  },
  {
    name: "a listed command that is built now",
    page: `invoke("status")`,
    pending: "command status",
    expect: [/"status" is built now; remove its line/],
  },
  { name: "a listed command no page invokes", page: ``, pending: "command gone", expect: [/no page invokes "gone"/] },
  {
    name: "a value of the wrong kind",
    page: `invoke("set_persist", { enabled: "yes" })`,
    expect: [/takes "enabled" as boolean, the page sends text/],
  },
  {
    name: "a list of numbers for a list of texts",
    page: `invoke("set_countries", { countries: [1] })`,
    expect: [/as textList, the page sends array/],
  },
  {
    name: "null for a required text",
    page: `invoke("mask", { text: null })`,
    expect: [/takes "text" as text, the page sends null/],
  },
  {
    name: "a key the command does not take",
    page: `invoke("mask", { text: t, mappingID: m })`,
    expect: [/sent "mappingID", which the command does not take/],
  },
  {
    name: "a required key left out",
    page: `invoke("set_persist")`,
    expect: [/needs "enabled", which the page does not send/],
  },
  {
    name: "a name the check cannot read",
    page: `const c = "status"; invoke(c)`,
    expect: [/command name the check cannot read/],
  },
  { name: "arguments built elsewhere are not judged", page: `invoke("set_persist", args)`, expect: [] },
];

test("planted mismatches between the pages and the command table are found", () => {
  for (const c of commandCases) {
    const problems = compareCommands(table, pageCalls("page.js", c.page), readPending(c.pending ?? ""));
    assert.equal(problems.length, c.expect.length, `${c.name}: ${problems.join("; ")}`);
    c.expect.forEach((re, i) => assert.match(problems[i], re, c.name));
  }
});

test("planted mismatches between the service environment and the configuration are found", () => {
  const cases = [
    { name: "both sides agree", given: ["NODE_ENV", "OSKRA_PORT"], read: ["OSKRA_PORT"], expect: [] },
    {
      name: "given, never read",
      given: ["OSKRA_PORT", "OSKRA_NEW"],
      read: ["OSKRA_PORT"],
      expect: [/gives the service OSKRA_NEW, which the service's configuration does not read/],
    },
    {
      name: "read, never given",
      given: [],
      read: ["OSKRA_OLD"],
      expect: [/reads OSKRA_OLD, which the native side never gives it/],
    },
    { name: "listed as not read yet", given: ["OSKRA_NEW"], read: [], pending: "variable OSKRA_NEW", expect: [] },
    {
      name: "listed, and now read",
      given: ["OSKRA_NEW"],
      read: ["OSKRA_NEW"],
      pending: "variable OSKRA_NEW",
      expect: [/OSKRA_NEW is given and read now; remove its line/],
    },
    {
      name: "listed, named by neither",
      given: [],
      read: [],
      pending: "variable OSKRA_GONE",
      expect: [/neither side names OSKRA_GONE/],
    },
  ];
  for (const c of cases) {
    const problems = compareVariables(c.given, c.read, readPending(c.pending ?? ""));
    assert.equal(problems.length, c.expect.length, `${c.name}: ${problems.join("; ")}`);
    c.expect.forEach((re, i) => assert.match(problems[i], re, c.name));
  }
});

test("the variables a configuration reads are learnt from the reader itself", () => {
  const read = variablesRead((env) => ({ port: env.OSKRA_PORT ?? 8787, on: "OSKRA_FLAG" in env, home: env.HOME }));
  assert.deepEqual(read.sort(), ["OSKRA_FLAG", "OSKRA_PORT"]);
});

test("the benchmarks' allocator settings are held to the application's", () => {
  const native = { MALLOC_ARENA_MAX: "2", MALLOC_MMAP_THRESHOLD_: "1048576", NODE_OPTIONS: "--max-semi-space-size=4" };
  assert.deepEqual(compareAllocator(native, { ...native }), []);
  const problems = compareAllocator(native, { MALLOC_ARENA_MAX: "4", NODE_OPTIONS: "--max-semi-space-size=16" });
  assert.equal(problems.length, 3, problems.join("; "));
  assert.match(problems[0], /MALLOC_ARENA_MAX=2, the benchmarks with 4/);
  assert.match(problems[1], /MALLOC_MMAP_THRESHOLD_=1048576, the benchmarks with \(unset\)/);
  assert.match(problems[2], /NODE_OPTIONS=--max-semi-space-size=4, the benchmarks with --max-semi-space-size=16/);
});

test("a malformed line of the not-built-yet list is reported, not skipped", () => {
  const { problems, command } = readPending("# note\ncommand a\ncommands b\nvariable\ncommand c d\n");
  assert.deepEqual([...command], ["a"]);
  assert.equal(problems.length, 3);
});

test("a planted command in the real tree fails the whole check", async () => {
  const problems = await findDrift({ pages: [{ file: "planted.js", source: `invoke("no_such_command", {})` }] });
  assert.ok(
    problems.some((p) => p.includes(`"no_such_command"`)),
    problems.join("\n"),
  );
});

// Each declared boundary changed on one side only: the whole check names that boundary.
test("a boundary changed on one side only fails the whole check", async () => {
  const read = (path) => readFileSync(join(repoRoot, path), "utf8");
  const { routes } = await import(join(repoRoot, "packages/server/src/http/routes.js"));
  const base = {
    contract: nativeContract(join(repoRoot, process.env.BUILD ?? "build", "native/tests/oskra_contract")),
    bridgeSource: read("apps/desktop/src/page-bridge.js"),
    fakeBridgeSource: read("apps/desktop/tests/pages/fake-bridge.js"),
    harnessSource: read("apps/desktop/tests/pages/harness.js"),
    bridgeDoc: read("docs/page-bridge.md"),
    mcp: mcpSources(),
    routes: [...routes.values()].map(({ path, method, right, bodyLimit }) => ({ path, method, right, bodyLimit })),
  };
  const swap = (text, from, to) => {
    assert.ok(text.includes(from), `the planted change needs ${from}`);
    return text.replace(from, to);
  };
  const withContract = (change) => ({ contract: change(structuredClone(base.contract)) });
  const cases = [
    {
      name: "an operation the native side adds",
      inputs: withContract((c) => (c.shellOperations.push({ name: "window.minimize", args: [] }), c)),
      expect: /declares the platform operation "window.minimize", which page-bridge.js never posts/,
    },
    {
      name: "an operation the bridge renames",
      inputs: { bridgeSource: swap(base.bridgeSource, 'shell("openUrl"', 'shell("open.url"') },
      expect: /openUrl posts "open.url", which is no platform operation/,
    },
    {
      name: "an argument the bridge sends that the operation does not take",
      inputs: { bridgeSource: swap(base.bridgeSource, "{ url: String(url) }", "{ url: String(url), tab: 1 }") },
      expect: /sends "openUrl" the "tab", which it does not take/,
    },
    {
      name: "a method the fake bridge lacks",
      inputs: { fakeBridgeSource: swap(base.fakeBridgeSource, "openUrl: async", "openURL: async") },
      expect: /the page tests' fake bridge lacks window.oskra.openUrl/,
    },
    {
      name: "a command the fake bridge answers that the table lacks",
      inputs: { fakeBridgeSource: swap(base.fakeBridgeSource, "set_dev_mode: () => null,", "set_dev: () => null,") },
      expect: /the page tests' fake bridge answers "set_dev", which the native command table does not have/,
    },
    {
      name: "a method a page calls that the bridge lacks",
      inputs: { pages: [{ file: "planted.js", source: "bridge().window.minimize();" }] },
      expect: /planted.js:1: the page calls window.oskra.window.minimize, which the bridge lacks/,
    },
    {
      name: "an operation the documentation leaves out",
      inputs: { bridgeDoc: swap(base.bridgeDoc, "`app.version`, ", "") },
      expect: /docs\/page-bridge.md does not name the platform operation "app.version"/,
    },
    {
      name: "a policy the program changes",
      inputs: withContract((c) => ((c.contentSecurityPolicy += "; font-src 'self'"), c)),
      expect: /the page tests serve the pages under .*, the program under .*font-src/,
    },
    {
      name: "a policy the page tests change",
      inputs: { harnessSource: swap(base.harnessSource, "img-src 'self' data:;", "img-src *;") },
      expect: /the page tests serve the pages under "default-src 'self'; img-src \*;/,
    },
    {
      name: "an endpoint the native side renames",
      inputs: withContract((c) => ((c.serviceEndpoints.find((e) => e.path === "/audit-run").path = "/audit-get"), c)),
      expect: /the native side calls POST \/audit-get, which the service does not serve/,
    },
    {
      name: "a route the service drops",
      inputs: { routes: base.routes.filter((r) => r.path !== "/burn-file") },
      expect: /the native side calls POST \/burn-file, which the service does not serve/,
    },
    {
      name: "a route the service serves by another method",
      inputs: { routes: base.routes.map((r) => (r.path === "/health" ? { ...r, method: "POST" } : r)) },
      expect: /the native side calls GET \/health, which the service serves as POST/,
    },
    {
      name: "a route the MCP server calls that the service lacks",
      inputs: { mcp: [{ file: "tools.js", source: "callService(pairing, '/restore', {});" }] },
      expect: /the MCP server \(tools.js:1\) calls POST \/restore, which the service does not serve/,
    },
    {
      name: "a route the MCP server's token may not use",
      inputs: { mcp: [...base.mcp, { file: "files.js", source: "callService(pairing, '/mask-file', {});" }] },
      expect: /the MCP server \(files.js:1\) calls \/mask-file, which needs the right "files" that its token lacks/,
    },
    {
      name: "a route nothing calls",
      inputs: { routes: [...base.routes, { path: "/mask-batch", method: "POST", right: "text" }] },
      expect: /the service serves POST \/mask-batch, which nothing calls/,
    },
    {
      name: "a body limit the service changes",
      inputs: { routes: base.routes.map((r) => (r.path === "/unmask" ? { ...r, bodyLimit: 16 * 1024 * 1024 } : r)) },
      expect: /bounds what it sends to \/unmask by a body of 33554432 bytes, the service accepts 16777216/,
    },
    {
      name: "a body limit the native side changes",
      inputs: withContract((c) => ((c.serviceBodyLimits.find((l) => l.path === "/mask-file").bytes -= 1), c)),
      expect: /bounds what it sends to \/mask-file by a body of 100663295 bytes, the service accepts 100663296/,
    },
    {
      name: "allocator settings the application changes",
      inputs: withContract((c) => ((c.allocator.MALLOC_ARENA_MAX = "8"), c)),
      expect: /starts the service with MALLOC_ARENA_MAX=8, the benchmarks with 2/,
    },
  ];
  assert.deepEqual(await findDrift(base), []);
  for (const c of cases) {
    const problems = await findDrift({ ...base, ...c.inputs });
    assert.ok(
      problems.some((p) => c.expect.test(p)),
      `${c.name}: ${problems.join("; ") || "no problem found"}`,
    );
  }
});
