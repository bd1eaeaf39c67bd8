// Settings → Connect: the agent surface for AI coding tools and the browser
// extension's pairing card. The native side owns every file and answers the
// complete new state, which this view only paints.
import { $ } from "./dom.js";
import { bridge, invoke } from "./bridge.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";
import { paintChoice, onChoice } from "./settings.js";
import { jsonSnippet, tomlSnippet, ignorePatterns, agentStateLine } from "./logic/agent.js";

const BULLETS = "••••••••••••";

const agent = { json: "", toml: "", pluginInstalled: false };
// The bridge token stays in page memory only: never in storage, a log or a usage row.
let pairToken = "";

export async function copyToClipboard(text, label) {
  try {
    await bridge().clipboard.writeText(text);
    setStatus(`${label} copied`, "success");
  } catch {
    setStatus(`Couldn't copy ${label}`, "error");
  }
}

function renderAgent(s) {
  if (!s || typeof s !== "object") return;
  const enabled = s.enabled === true;
  $("agentToggle").checked = enabled;
  $("agentPanel").hidden = !enabled;
  paintChoice($("agentUnmaskSeg"), "data-value", s.unmaskMode);
  paintChoice($("agentGuardSeg"), "data-value", s.promptGuard);
  const box = $("agentIgnore");
  // A reply never moves the caret of someone typing.
  if (document.activeElement !== box && Array.isArray(s.ignore)) {
    box.value = s.ignore.join("\n");
    $("agentIgnoreState").textContent = "";
  }
  agent.pluginInstalled = s.pluginInstalled === true;
  $("agentCmdCC").textContent = agent.pluginInstalled ? String(s.pluginPath ?? "") : "Not installed";
  const btn = $("agentPluginBtn");
  btn.textContent = agent.pluginInstalled ? "Remove" : "Install";
  btn.disabled = !agent.pluginInstalled && s.pluginAvailable !== true;
  const command = typeof s.mcpCommand === "string" ? s.mcpCommand : "";
  $("agentCmdJson").textContent = command || "—";
  $("agentCmdToml").textContent = command || "—";
  agent.json = command ? jsonSnippet(command) : "";
  agent.toml = command ? tomlSnippet(command) : "";
  $("agentState").textContent = agentStateLine(s);
}

export function loadAgent() {
  return invoke("agent_status").then(renderAgent, () => {});
}

async function setAgentEnabled(e) {
  setStatus(e ? "Enabling AI tools…" : "Revoking AI tools…", "working");
  try {
    renderAgent(await invoke("set_agent_enabled", { enabled: e }));
    record({ op: "settingChange", setting: "agentSurface", value: String(e) });
    setStatus(e ? "AI tools can now mask through Oskra" : "AI tool access revoked", "success");
  } catch (err) {
    $("agentToggle").checked = !e;
    setStatus(`Couldn't change AI tool access: ${err}`, "error");
  }
}

async function setAgentOption(key, value) {
  try {
    renderAgent(await invoke("set_agent_option", { key, value }));
    record({ op: "settingChange", setting: key, value: String(value) });
    setStatus("Saved. Restart your AI tool to pick it up.", "success");
  } catch (e) {
    setStatus(`Couldn't save: ${e}`, "error");
    loadAgent();
  }
}

async function togglePlugin() {
  const install = !agent.pluginInstalled;
  setStatus(install ? "Installing into Claude Code…" : "Removing from Claude Code…", "working");
  try {
    renderAgent(await invoke("set_agent_plugin", { install }));
    record({ op: "settingChange", setting: "agentPlugin", value: String(install) });
    setStatus(
      install ? "Installed. Restart Claude Code, or run /reload-plugins." : "Removed from Claude Code.",
      "success",
    );
  } catch (e) {
    setStatus(`Couldn't ${install ? "install" : "remove"}: ${e}`, "error");
    loadAgent();
  }
}

function wireIgnoreBox() {
  const box = $("agentIgnore");
  box.addEventListener("input", () => {
    $("agentIgnoreState").textContent = ignorePatterns(box.value).length ? "" : "Blank — the defaults will be used.";
  });
  // Saved on leaving, not per keystroke: every save rewrites the pairing file
  // and restarts the masking service.
  box.addEventListener("blur", () => setAgentOption("ignore", ignorePatterns(box.value)));
}

export function loadPairing() {
  return invoke("get_pairing").then(
    (r) => {
      if (typeof r?.url === "string" && r.url) $("pairUrl").textContent = r.url;
      if (typeof r?.token === "string") pairToken = r.token;
    },
    () => {},
  );
}

// Follows what the box shows, not a flag of its own: a click before the token has arrived
// shows nothing, so the next click must still be a Show.
function toggleToken() {
  const show = $("pairToken").textContent === BULLETS && pairToken !== "";
  $("pairToken").textContent = show ? pairToken : BULLETS;
  $("revealPairToken").textContent = show ? "Hide" : "Show";
}

export function wireConnectGroup() {
  $("agentToggle").addEventListener("change", (e) => setAgentEnabled(e.target.checked));
  onChoice($("agentUnmaskSeg"), "data-value", (mode) => {
    if (mode === "full") {
      $("agentUnmaskConfirm").hidden = false;
      $("agentUnmaskEnable").focus();
      return;
    }
    $("agentUnmaskConfirm").hidden = true;
    setAgentOption("unmaskMode", mode);
  });
  $("agentUnmaskCancel").addEventListener("click", () => {
    $("agentUnmaskConfirm").hidden = true;
    loadAgent();
  });
  $("agentUnmaskEnable").addEventListener("click", () => {
    $("agentUnmaskConfirm").hidden = true;
    setAgentOption("unmaskMode", "full");
  });
  onChoice($("agentGuardSeg"), "data-value", (guard) => setAgentOption("promptGuard", guard));
  wireIgnoreBox();
  $("agentPluginBtn").addEventListener("click", togglePlugin);
  $("copyAgentJson").addEventListener("click", () => {
    if (agent.json) copyToClipboard(agent.json, "JSON config");
  });
  $("copyAgentToml").addEventListener("click", () => {
    if (agent.toml) copyToClipboard(agent.toml, "TOML config");
  });
  $("copyPairUrl").addEventListener("click", () => {
    const url = $("pairUrl").textContent;
    if (url && url !== "—") copyToClipboard(url, "URL");
  });
  $("copyPairToken").addEventListener("click", () => {
    if (pairToken) copyToClipboard(pairToken, "Token");
  });
  $("revealPairToken").addEventListener("click", toggleToken);
}
