// Short texts that follow from page state: buckets, badge, hints, fates.

export function lenBucket(n) {
  if (n <= 0) return "0";
  if (n < 200) return "<200";
  if (n < 1000) return "<1k";
  if (n < 5000) return "<5k";
  if (n < 20000) return "<20k";
  return ">=20k";
}

export function tierLabel(tier) {
  if (tier === "full") return "full · offline";
  if (tier === "regex") return "lite · offline";
  if (typeof tier === "string" && tier !== "") return `${tier} · offline`;
  return "offline";
}

/** The badge's class and text for a poll outcome: a reply, or a failure (null). */
export function badgeLook(reply) {
  if (reply === null) return { cls: "badge err", text: "sidecar down" };
  if (reply && reply.ready === true) return { cls: "badge", text: tierLabel(reply.tier) };
  // A start that keeps failing is not a start under way.
  if (problemLine(reply)) return { cls: "badge err", text: "sidecar down" };
  return { cls: "badge pending", text: "starting…" };
}

/** What keeps the service from working, as a sentence; "" when the reply names nothing. */
export function problemLine(reply) {
  const problem = reply?.problem;
  if (typeof problem !== "string" || problem === "") return "";
  return problem[0].toUpperCase() + problem.slice(1);
}

export function modeHint(mode, persist, hasMapping) {
  if (mode === "unmask") {
    return hasMapping
      ? "Putting the original identifiers back, using this session's mapping."
      : "Nothing to restore yet. Anonymize something first so a mapping exists.";
  }
  return persist
    ? "Replacing names, IDs and emails with safe tokens. The mapping to restore them is saved on this device."
    : "Replacing names, IDs and emails with safe tokens. Keep this app open to restore them later.";
}

function fate(persist) {
  return persist
    ? "Stored encrypted on this device. Survives quitting until you forget it."
    : "Lives in memory only. Gone when you quit.";
}

/** The three mapping-state texts: Settings → Data, the ledger's foot, the Files strip. */
export function mapStateTexts(persist, hasMapping) {
  if (hasMapping) {
    return {
      settings: `Active. A mapping exists, so anonymized text and files can be restored. ${fate(persist)}`,
      ledger: persist ? "Encrypted on this device until you forget it." : "Memory only. Gone when you quit.",
      files: `Mapping active. Masked files can be restored. ${fate(persist)}`,
    };
  }
  return {
    settings: `No mapping yet. Anonymizing something creates one so you can restore it later. ${fate(persist)}`,
    ledger: persist ? "Will be stored encrypted on this device." : "Will live in memory only.",
    files: "No mapping yet. Anonymize something before you try to restore a file.",
  };
}

/** The first percentage in a progress line, or null. */
export function progressPercent(line) {
  const m = /(\d{1,3})%/.exec(String(line));
  return m ? Number(m[1]) : null;
}

/** The theme pin held in storage: "light", "dark", or null to follow the system. */
export function themePin(stored) {
  return stored === "light" || stored === "dark" ? stored : null;
}

/** The About window's engine line. */
export function aboutEngineText(reply) {
  if (reply === null) return "not running";
  if (!reply || reply.ready !== true) return "starting…";
  const tier = typeof reply.tier === "string" && reply.tier !== "" ? reply.tier : "starting";
  return `${tier === "full" ? "full" : tier} · on this device`;
}
