import assert from "node:assert/strict";
import { test } from "node:test";

import {
  allocatorSettings,
  compareAllocator,
  compareCommands,
  compareVariables,
  findDrift,
  pageCalls,
  readPending,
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

test("the benchmarks' allocator settings are held to the supervisor's", () => {
  const source = `EnvList other() {\n    entries.emplace_back("MALLOC_X", "9");\n}\n
EnvList with_allocator_limits(EnvList entries) {
    entries.emplace_back("MALLOC_ARENA_MAX", "2");
    entries.emplace_back("MALLOC_MMAP_THRESHOLD_", "1048576");
    entries.emplace_back("NODE_OPTIONS", "--max-semi-space-size=4");
    return entries;
}
`;
  const native = allocatorSettings(source);
  assert.deepEqual(native, {
    MALLOC_ARENA_MAX: "2",
    MALLOC_MMAP_THRESHOLD_: "1048576",
    NODE_OPTIONS: "--max-semi-space-size=4",
  });
  assert.deepEqual(compareAllocator(native, { ...native }), []);
  const problems = compareAllocator(native, { MALLOC_ARENA_MAX: "4", NODE_OPTIONS: "--max-semi-space-size=16" });
  assert.equal(problems.length, 3, problems.join("; "));
  assert.match(problems[0], /MALLOC_ARENA_MAX=2, the benchmarks with 4/);
  assert.match(problems[1], /MALLOC_MMAP_THRESHOLD_=1048576, the benchmarks with \(unset\)/);
  assert.match(problems[2], /NODE_OPTIONS=--max-semi-space-size=4, the benchmarks with --max-semi-space-size=16/);
  assert.equal(compareAllocator(allocatorSettings("renamed"), {}).length, 1);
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
