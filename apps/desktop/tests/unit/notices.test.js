import { test } from "node:test";
import assert from "node:assert/strict";
import { notify, onNotice } from "../../src/main/notices.js";

test("a notice reaches its listeners in the order they were added, and only its own", () => {
  const heard = [];
  onNotice("tab-opened", (id) => heard.push(`first ${id}`));
  onNotice("tab-opened", (id) => heard.push(`second ${id}`));
  onNotice("status", () => heard.push("status"));
  notify("tab-opened", "tab-files");
  assert.deepEqual(heard, ["first tab-files", "second tab-files"]);
});

test("a notice nobody listens to yet goes nowhere without a fault", () => {
  assert.doesNotThrow(() => notify("model-download", { phase: "start", origin: "settings" }));
});

test("an unknown notice throws, whether listened to or sent", () => {
  for (const call of [() => onNotice("tab-open", () => {}), () => notify("persistence", true)]) {
    assert.throws(call, /unknown notice/);
  }
});
