import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, rows, statusText, fake } from "./harness.js";

const env = suite({ before, after });
const START = { "oskra.onboarded": "1", "oskra.coach": "done", "oskra.settingsTab": "connect" };
const calls = (page, cmd) =>
  page.evaluate((c) => window.__fake.calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const waitStatus = (page, prefix) =>
  page.waitForFunction((p) => document.getElementById("status").textContent.startsWith(p), prefix);
const settingRows = async (page) =>
  (await rows(page, "settingChange")).map((r) => [r.args.metrics.setting, r.args.metrics.value]);
const pressed = (page, seg) =>
  page.evaluate((id) => [...document.querySelectorAll(`#${id} .is-selected`)].map((b) => b.dataset.value), seg);

async function openConnect(cfg = {}) {
  const o = await env.open("index.html", { storage: START, cfg });
  await o.page.waitForSelector("#app:not([hidden])");
  await o.page.click("#tab-settings");
  await o.page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "agent_status"));
  return o;
}

describe("settings: connect", () => {
  test("agent surface switch: off hides the panel, on shows it paired; a failure flips the switch back", async () => {
    const { page, context, errors } = await openConnect();
    assert.equal(await page.locator("#agentPanel").isHidden(), true);
    assert.equal(await page.locator("#agentState").textContent(), "");
    await page.click("#agentToggle");
    await waitStatus(page, "AI tools can now mask through Oskra");
    assert.equal(await page.locator("#agentPanel").isVisible(), true);
    assert.equal(
      await page.locator("#agentState").textContent(),
      "Paired on 127.0.0.1:8787. Restart your AI tool after changing these settings.",
    );
    assert.deepEqual(await pressed(page, "agentUnmaskSeg"), ["local"]);
    assert.deepEqual(await pressed(page, "agentGuardSeg"), ["off"]);
    assert.equal(await page.locator("#agentIgnore").inputValue(), ".env*\n**/*.pem\n**/*.key\n**/id_rsa*");

    await fake(page, () => {
      window.__fake.fail.set_agent_enabled = "cannot write /h/.oskra/mcp.json: Read-only file system (os error 30)";
    });
    await page.click("#agentToggle");
    await waitStatus(page, "Couldn't change AI tool access: ");
    assert.equal(
      await statusText(page),
      "Couldn't change AI tool access: cannot write /h/.oskra/mcp.json: Read-only file system (os error 30)",
    );
    assert.equal(await page.locator("#agentToggle").isChecked(), true);
    assert.deepEqual(await settingRows(page), [["agentSurface", "true"]]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a surface on without its pairing file says so, path shown as text", async () => {
    const { page, context } = await openConnect({
      agent: { enabled: true, paired: false, configPath: "/h/<i>x</i>/mcp.json" },
    });
    await page.waitForFunction(() => document.getElementById("agentState").textContent !== "");
    assert.equal(
      await page.locator("#agentState").textContent(),
      "Pairing file missing at /h/<i>x</i>/mcp.json. Toggle off and on to rewrite it.",
    );
    assert.equal(await page.locator("#agentState i").count(), 0);
    await context.close();
  });

  test('restore choice: "To the model" only after confirmation; prompt guard saves at once', async () => {
    const { page, context } = await openConnect({ agent: { enabled: true, paired: true } });
    await page.waitForSelector("#agentPanel:not([hidden])");
    await page.click('#agentUnmaskSeg [data-value="full"]');
    assert.equal(await page.locator("#agentUnmaskConfirm").isVisible(), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), "agentUnmaskEnable");
    assert.deepEqual(await calls(page, "set_agent_option"), []);
    const statusBefore = (await calls(page, "agent_status")).length;
    await page.click("#agentUnmaskCancel");
    assert.equal(await page.locator("#agentUnmaskConfirm").isHidden(), true);
    await page.waitForFunction(
      (n) => window.__fake.calls.filter((c) => c.cmd === "agent_status").length > n,
      statusBefore,
    );
    assert.deepEqual(await pressed(page, "agentUnmaskSeg"), ["local"]);

    await page.click('#agentUnmaskSeg [data-value="full"]');
    await page.click("#agentUnmaskEnable");
    await waitStatus(page, "Saved. Restart your AI tool to pick it up.");
    assert.deepEqual(await pressed(page, "agentUnmaskSeg"), ["full"]);
    await page.click('#agentUnmaskSeg [data-value="full"]');
    await page.click('#agentUnmaskSeg [data-value="receipt"]');
    assert.equal(await page.locator("#agentUnmaskConfirm").isHidden(), true, "another choice retracts the card");
    await page.click('#agentUnmaskSeg [data-value="receipt"]');
    await page.click('#agentGuardSeg [data-value="block"]');
    await page.waitForFunction(() => window.__fake.calls.filter((c) => c.cmd === "set_agent_option").length === 4);
    assert.deepEqual(await calls(page, "set_agent_option"), [
      { key: "unmaskMode", value: "full" },
      { key: "unmaskMode", value: "receipt" },
      { key: "unmaskMode", value: "receipt" },
      { key: "promptGuard", value: "block" },
    ]);
    assert.deepEqual(await settingRows(page), [
      ["unmaskMode", "full"],
      ["unmaskMode", "receipt"],
      ["unmaskMode", "receipt"],
      ["promptGuard", "block"],
    ]);

    await fake(page, () => {
      window.__fake.fail.set_agent_option = "invalid prompt guard: <b>";
    });
    await page.click('#agentGuardSeg [data-value="warn"]');
    await waitStatus(page, "Couldn't save: ");
    assert.equal(await statusText(page), "Couldn't save: invalid prompt guard: <b>");
    await page.waitForFunction(() =>
      document.querySelector('#agentGuardSeg [data-value="block"]').classList.contains("is-selected"),
    );
    await context.close();
  });

  test("ignore box: saved on leaving, blank means the defaults, a reply never rewrites a focused box", async () => {
    const { page, context } = await openConnect({ agent: { enabled: true, paired: true } });
    await page.waitForSelector("#agentPanel:not([hidden])");
    await page.focus("#agentIgnore");
    await page.locator("#agentIgnore").blur();
    await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "set_agent_option"));
    assert.deepEqual(await calls(page, "set_agent_option"), [
      { key: "ignore", value: [".env*", "**/*.pem", "**/*.key", "**/id_rsa*"] },
    ]);

    await page.fill("#agentIgnore", "  \n \t ");
    assert.equal(await page.locator("#agentIgnoreState").textContent(), "Blank — the defaults will be used.");
    // A status reply arriving while the user types leaves the box alone.
    await page.evaluate(() => document.getElementById("agentToggle").dispatchEvent(new Event("change")));
    await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "set_agent_enabled"));
    assert.equal(await page.locator("#agentIgnore").inputValue(), "  \n \t ");
    await page.locator("#agentIgnore").blur();
    await page.waitForFunction(() => document.getElementById("agentIgnore").value.startsWith(".env*"));
    assert.deepEqual((await calls(page, "set_agent_option")).at(-1), { key: "ignore", value: [] });
    assert.equal(await page.locator("#agentIgnoreState").textContent(), "");

    await page.fill("#agentIgnore", " secrets/** \n\n*.pfx\nsecrets/**");
    assert.equal(await page.locator("#agentIgnoreState").textContent(), "");
    await page.locator("#agentIgnore").blur();
    await page.waitForFunction(() => window.__fake.calls.filter((c) => c.cmd === "set_agent_option").length === 3);
    assert.deepEqual((await calls(page, "set_agent_option")).at(-1), {
      key: "ignore",
      value: ["secrets/**", "*.pfx", "secrets/**"],
    });
    assert.deepEqual((await settingRows(page)).at(-1), ["ignore", "secrets/**,*.pfx,secrets/**"]);
    await context.close();
  });

  test("plugin button and client snippets", async () => {
    const cases = [
      [{ pluginInstalled: false, pluginAvailable: false }, "Install", true, "Not installed"],
      [{ pluginInstalled: true, pluginAvailable: false }, "Remove", false, "/home/u/.claude/skills/oskra"],
    ];
    for (const [agent, label, disabled, value] of cases) {
      const { page, context } = await openConnect({ agent: { enabled: true, paired: true, ...agent } });
      await page.waitForSelector("#agentPanel:not([hidden])");
      assert.deepEqual(
        [
          await page.locator("#agentPluginBtn").textContent(),
          await page.locator("#agentPluginBtn").isDisabled(),
          await page.locator("#agentCmdCC").textContent(),
        ],
        [label, disabled, value],
        JSON.stringify(agent),
      );
      await context.close();
    }

    const launcher = '/opt/we "quote"/oskra-mcp';
    const { page, context } = await openConnect({ agent: { enabled: true, paired: true, mcpCommand: launcher } });
    await page.waitForSelector("#agentPanel:not([hidden])");
    await page.click("#agentPluginBtn");
    await waitStatus(page, "Installed. Restart Claude Code, or run /reload-plugins.");
    assert.equal(await page.locator("#agentPluginBtn").textContent(), "Remove");
    await fake(page, () => {
      window.__fake.fail.set_agent_plugin = "/h/.claude/skills/oskra was not written by Oskra; not removing it";
    });
    await page.click("#agentPluginBtn");
    await waitStatus(page, "Couldn't remove: ");
    assert.equal(
      await statusText(page),
      "Couldn't remove: /h/.claude/skills/oskra was not written by Oskra; not removing it",
    );
    assert.deepEqual(await calls(page, "set_agent_plugin"), [{ install: true }, { install: false }]);
    assert.deepEqual(await settingRows(page), [["agentPlugin", "true"]]);

    assert.equal(await page.locator("#agentCmdJson").textContent(), launcher);
    await page.click("#copyAgentJson");
    await waitStatus(page, "JSON config copied");
    await page.click("#copyAgentToml");
    await waitStatus(page, "TOML config copied");
    const [json, toml] = await page.evaluate(() => window.__fake.clipboard);
    assert.equal(JSON.parse(json).mcpServers.oskra.command, launcher);
    assert.equal(toml, `[mcp_servers.oskra]\ncommand = "${launcher}"\n`);
    await context.close();
  });

  test("extension card: the token only on request, never stored or recorded", async () => {
    const token = "br1dge-t0ken-<b>";
    const { page, context } = await openConnect({
      hold: ["get_pairing"],
      replies: { get_pairing: { url: "http://127.0.0.1:8799", token } },
    });
    // A click before the answer shows nothing, and the button still offers to show.
    await page.click("#revealPairToken");
    assert.deepEqual(
      [await page.locator("#pairToken").textContent(), await page.locator("#revealPairToken").textContent()],
      ["••••••••••••", "Show"],
      "no token before the answer",
    );
    await page.click("#copyPairToken");
    await page.click("#copyPairUrl");
    assert.deepEqual(await page.evaluate(() => window.__fake.clipboard), [], "nothing to copy yet");

    await page.evaluate(() => window.__fake.release("get_pairing"));
    await page.waitForFunction(() => document.getElementById("pairUrl").textContent !== "—");
    assert.equal(await page.locator("#pairUrl").textContent(), "http://127.0.0.1:8799");
    assert.equal(await page.locator("#pairToken").textContent(), "••••••••••••");
    await page.click("#revealPairToken");
    assert.deepEqual(
      [await page.locator("#pairToken").textContent(), await page.locator("#revealPairToken").textContent()],
      [token, "Hide"],
    );
    await page.click("#revealPairToken");
    assert.deepEqual(
      [await page.locator("#pairToken").textContent(), await page.locator("#revealPairToken").textContent()],
      ["••••••••••••", "Show"],
    );
    await page.click("#copyPairToken");
    await waitStatus(page, "Token copied");
    await page.click("#copyPairUrl");
    await waitStatus(page, "URL copied");
    assert.deepEqual(await page.evaluate(() => window.__fake.clipboard), [token, "http://127.0.0.1:8799"]);

    const leaks = await page.evaluate(
      (t) => ({
        storage: Object.keys(localStorage).filter((k) => localStorage.getItem(k).includes(t)),
        calls: window.__fake.calls
          .filter((c) => c.cmd !== "get_pairing" && JSON.stringify(c.args).includes(t))
          .map((c) => c.cmd),
      }),
      token,
    );
    assert.deepEqual(leaks, { storage: [], calls: [] });
    await context.close();
  });
});
