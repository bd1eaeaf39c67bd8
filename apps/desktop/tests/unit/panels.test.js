import { test } from "node:test";
import assert from "node:assert/strict";
import {
  typeLabel,
  rankedTypes,
  barPercent,
  summaryParts,
  weekLine,
  provenanceLine,
  selfTestLine,
} from "../../src/main/logic/protection.js";
import { jsonSnippet, tomlSnippet, ignorePatterns, agentStateLine } from "../../src/main/logic/agent.js";

const grouped = (n) => n.toLocaleString("en-US");
const date = () => "May 4, 2026";
const flat = (parts) => parts.map((p) => (typeof p === "string" ? p : `*${p.bold}*`)).join("");

test("tally summary and seven-day line", () => {
  const cases = [
    [
      { total: 0, texts: 3, byType: {} },
      "Nothing recorded yet. Mask something and the tally builds here, on this device only.",
    ],
    [
      { texts: 1, files: 0, total: 1, byType: { email: 1 }, firstTs: 1, week: 1 },
      "Oskra has replaced *1 identifier* across 1 text passage, since May 4, 2026. 1 of them were emails.",
    ],
    [
      { texts: 2, files: 0, total: 5, byType: { phone: 3, email: 2 }, firstTs: null },
      "Oskra has replaced *5 identifiers* across 2 text passages. 3 of them were phones.",
    ],
    [
      { texts: 0, files: 1, total: 2, byType: { job_title: 2 }, firstTs: 0 },
      "Oskra has replaced *2 identifiers* across 1 document. 2 of them were job title.",
    ],
    [
      { texts: 3, files: 2, total: 12345, byType: { iban: 45, person: 6150, email: 6150 }, firstTs: 5 },
      "Oskra has replaced *12,345 identifiers* across 3 text passages and 2 documents, since May 4, 2026. 6,150 of them were names.",
    ],
    // Counts with nothing to say "across" about (a folder row without a usable document count).
    [
      { texts: 0, files: 0, total: 4, byType: { email: 4 } },
      "Oskra has replaced *4 identifiers*. 4 of them were emails.",
    ],
  ];
  for (const [stats, want] of cases)
    assert.equal(flat(summaryParts(stats, grouped, date)), want, JSON.stringify(stats));

  assert.equal(weekLine({ week: 12345 }, grouped), "12,345 in the last 7 days. None of it left this device.");
  for (const week of [0, null, undefined, "3"])
    assert.equal(weekLine({ week }, grouped), "Nothing in the last 7 days.");
  assert.equal(provenanceLine({ logPath: "" }), "");
  assert.match(
    provenanceLine({ logPath: "/d/usage.jsonl" }),
    /^Counted from the local usage log at \/d\/usage\.jsonl\. It holds/,
  );
});

test("bars: labels, order with ties in key order, and the 2 % floor", () => {
  assert.deepEqual(rankedTypes({ email: 2, person: 9, iban: 9, x: "3" }), [
    ["person", 9],
    ["iban", 9],
    ["email", 2],
    ["x", 0],
  ]);
  assert.deepEqual(rankedTypes(null), []);
  const widths = [
    [9, 9, 100],
    [1, 12345, 2],
    [0, 0, 2],
    [123, 1000, 12],
    [125, 1000, 13],
  ];
  for (const [n, max, want] of widths) assert.equal(barPercent(n, max), want, `${n}/${max}`);
  const labels = [
    ["person", "names"],
    ["dni_nif", "DNI / NIF"],
    ["kra_pin_ke", "KRA PINs"],
    ["job_title", "job title"],
    ["some_new_type", "some new type"],
    ["constructor", "constructor"],
    ["toString", "toString"],
  ];
  for (const [type, want] of labels) assert.equal(typeLabel(type), want, type);
});

test("self-test result line", () => {
  assert.deepEqual(selfTestLine({ ok: true, found: 1, port: 8787, masked: "<b>⟦EMAIL_1⟧</b>" }), {
    error: false,
    text: "Worked. 1 identifier replaced on 127.0.0.1:8787. Result: <b>⟦EMAIL_1⟧</b>",
  });
  assert.equal(
    selfTestLine({ ok: true, found: 3, port: 1, masked: "m" }).text,
    "Worked. 3 identifiers replaced on 127.0.0.1:1. Result: m",
  );
  // Worked only when every item of the sample came back masked; otherwise what stayed is named.
  const sample = "Lucia Garcia Lopez, NIF 12345678Z, lucia.garcia@correo.es, +34 612 345 678";
  const cases = [
    ["⟦PERSON_1⟧, NIF ⟦DNI_NIF_1⟧, ⟦EMAIL_1⟧, ⟦PHONE_1⟧", null],
    ["Lucia Garcia Lopez, NIF ⟦DNI_NIF_1⟧, ⟦EMAIL_1⟧, ⟦PHONE_1⟧", "Lucia Garcia Lopez"],
    ["⟦PERSON_1⟧ Lopez, NIF ⟦DNI_NIF_1⟧, ⟦EMAIL_1⟧, ⟦PHONE_1⟧", "Lucia Garcia Lopez"],
    ["⟦PERSON_1⟧, NIF 12345678Z, ⟦EMAIL_1⟧, +34 612 345 678", "12345678Z, +34 612 345 678"],
  ];
  for (const [masked, stayed] of cases) {
    const line = selfTestLine({ ok: true, found: 3, port: 9, sample, masked });
    assert.equal(line.error, stayed !== null, masked);
    assert.equal(
      line.text,
      stayed === null
        ? `Worked. 3 identifiers replaced on 127.0.0.1:9. Result: ${masked}`
        : `The engine answered, but part of the sample stayed in clear: ${stayed}. Result: ${masked}`,
    );
  }
  assert.deepEqual(selfTestLine({ ok: false, found: 0 }), {
    error: true,
    text: "The engine answered but found nothing in the sample, which should not happen. Check Diagnostics.",
  });
});

test("client snippets: JSON escapes the launcher path, TOML takes it verbatim", () => {
  const path = '/opt/my "apps"/oskra-mcp';
  const json = jsonSnippet(path);
  assert.equal(json.split("\n").length, 7);
  assert.equal(JSON.parse(json).mcpServers.oskra.command, path);
  assert.equal(json.endsWith("}"), true);
  assert.equal(tomlSnippet(path), '[mcp_servers.oskra]\ncommand = "/opt/my "apps"/oskra-mcp"\n');
});

test("ignore box lines and the pairing state line", () => {
  assert.deepEqual(ignorePatterns("  .env*\n\n \t\n**/*.pem  \n.env*"), [".env*", "**/*.pem", ".env*"]);
  assert.deepEqual(ignorePatterns(" \n\t"), []);
  assert.equal(agentStateLine({ enabled: false, paired: true }), "");
  assert.equal(
    agentStateLine({ enabled: true, paired: false, configPath: "/h/.oskra/mcp.json" }),
    "Pairing file missing at /h/.oskra/mcp.json. Toggle off and on to rewrite it.",
  );
  assert.equal(
    agentStateLine({ enabled: true, paired: true, port: 8799 }),
    "Paired on 127.0.0.1:8799. Restart your AI tool after changing these settings.",
  );
  assert.equal(
    agentStateLine({
      enabled: true,
      paired: true,
      port: 8799,
      mcpAvailable: false,
      mcpCommand: "/usr/lib/x/oskra-mcp",
    }),
    "Paired on 127.0.0.1:8799, but /usr/lib/x/oskra-mcp does not exist here: AI tools need the installed Oskra package to connect.",
  );
});
