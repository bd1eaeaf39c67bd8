// What the Connect group derives from an agent status.

/** The Claude Desktop config: the launcher under mcpServers.oskra.command. */
export function jsonSnippet(command) {
  return JSON.stringify({ mcpServers: { oskra: { command } } }, null, 2);
}

/** The Codex config, with the launcher path of this install inserted verbatim. */
export function tomlSnippet(command) {
  return `[mcp_servers.oskra]\ncommand = "${command}"\n`;
}

/** The ignore box's lines as the patterns to save: trimmed, blanks dropped, order and duplicates kept. */
export function ignorePatterns(text) {
  return String(text)
    .split("\n")
    .map((l) => l.trim())
    .filter((l) => l !== "");
}

export function agentStateLine(s) {
  if (s?.enabled !== true) return "";
  if (s.paired !== true) return `Pairing file missing at ${s.configPath ?? ""}. Toggle off and on to rewrite it.`;
  // A build that carries no MCP server command: the paths above lead AI tools nowhere.
  if (s.mcpAvailable === false)
    return `Paired on 127.0.0.1:${s.port}, but ${s.mcpCommand ?? "oskra-mcp"} does not exist here: AI tools need the installed Oskra package to connect.`;
  return `Paired on 127.0.0.1:${s.port}. Restart your AI tool after changing these settings.`;
}
