// The update check's rules and texts, free of the page.

export const UPDATE_MODES = ["launch", "daily", "weekly", "never"];
const UPDATE_INTERVAL_MS = { launch: 0, daily: 86_400_000, weekly: 604_800_000, never: Infinity };

const MB = 1_048_576;

/** The stored time of the last check, in ms; 0 when missing or not a number. */
export function storedCheckTime(text) {
  const n = Number(text ?? 0);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** Whether a launch check is due in this mode, `last` and `now` in ms. */
export function launchCheckDue(mode, last, now) {
  if (mode === "never") return false;
  return now - last >= (UPDATE_INTERVAL_MS[mode] ?? 0);
}

export function lastCheckLabel(last, locale) {
  if (!last) return "Not checked yet.";
  const d = new Date(last);
  const time = d.toLocaleTimeString(locale, { hour: "2-digit", minute: "2-digit" });
  return `Last checked ${d.toLocaleDateString(locale)} at ${time}.`;
}

/** The question of the "Update available" box: two paragraphs, or three with release notes. */
export function updateQuestion(offer) {
  const notes = typeof offer.body === "string" ? offer.body.trim() : "";
  const ask = "Download and install now? Oskra will restart.";
  return `Oskra ${offer.version} is available (you have ${offer.currentVersion}).\n\n${notes ? `${notes}\n\n${ask}` : ask}`;
}

/** The bar's fill scale (null: indeterminate) and message for `got` of `total` bytes. */
export function updateProgress(got, total) {
  const mb = (n) => Math.round(n / MB);
  if (total > 0) {
    const percent = Math.min(100, Math.floor((got * 100) / total));
    return { scale: percent / 100, message: `${percent}% — ${mb(got)} MB of ${mb(total)} MB` };
  }
  return { scale: null, message: `${mb(got)} MB…` };
}

/** An error as the dialogs show it. */
export function errorText(e) {
  return e instanceof Error ? e.message : String(e);
}
