// The Files panel: anonymize documents into Markdown copies, restore masked copies with the
// live mapping, redact documents and images permanently (at Maximum only, after a
// confirmation), and anonymize the top level of a folder. Files arrive from the drop zone's
// picker or from drops anywhere on the window (the drop veil hands them to handlePath).
import { $, h, icon, storageGet, storageSet, storageRemove } from "./dom.js";
import { bridge, invoke } from "./bridge.js";
import { onNotice } from "./notices.js";
import { policy } from "./masking-policy.js";
import {
  BURN_EXT,
  baseName,
  burnRowText,
  countSum,
  dropTexts,
  extOf,
  folderEntryLines,
  folderRowText,
  noteText,
} from "./logic/files.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";
import { paintMapState } from "./persist.js";
import { refreshProtection } from "./protection.js";
import { paintSettings } from "./settings-detection.js";
import { currentMappingId, underSessionMapping } from "./session-mapping.js";
import { nothingRestoredReason, restoreOutcome, unrestoredCount, unrestoredPhrase } from "./logic/tokens.js";

const filesState = {
  mode: "mask", // "mask", "unmask" or "burn"
  effectiveIntensity: "standard", // of the last settings reply: burning needs "maximum"
  fullReady: false, // the last settings reply says the full model is installed
  outDir: storageGet("oskra.outDir") || null, // null: next to each source file
};

const MODES = { mask: "fileModeMask", unmask: "fileModeUnmask", burn: "fileModeBurn" };
const DROP_ICON = { mask: "#i-upload", unmask: "#i-unlock", burn: "#i-alert" };

const burnBlocked = () => filesState.effectiveIntensity !== "maximum";
const elapsed = (t0) => Math.round(performance.now() - t0);

/** Keeps the intensity the gate reads, from every settings reply the Detection view paints. */
function setIntensityState(settings) {
  // Read as the Detection view reads a reply: what it leaves out is the requested level and no
  // model, never what an earlier reply said.
  const requested = typeof settings?.intensity === "string" ? settings.intensity : "high";
  filesState.effectiveIntensity =
    typeof settings?.effectiveIntensity === "string" ? settings.effectiveIntensity : requested;
  filesState.fullReady = settings?.fullReady === true;
  if (filesState.mode === "burn") setFileMode("burn");
}

export function fileMode() {
  return filesState.mode;
}

export function setFileMode(mode) {
  filesState.mode = mode === "unmask" || mode === "burn" ? mode : "mask";
  for (const [m, id] of Object.entries(MODES)) {
    const tab = $(id);
    tab.setAttribute("aria-selected", m === filesState.mode ? "true" : "false");
    tab.tabIndex = m === filesState.mode ? 0 : -1;
  }
  const blocked = filesState.mode === "burn" && burnBlocked();
  $("panel-files").classList.toggle("is-unmask", filesState.mode === "unmask");
  const zone = $("dropZone");
  zone.classList.toggle("is-blocked", blocked);
  zone.setAttribute("aria-disabled", blocked ? "true" : "false");
  $("dropIcon").setAttribute("href", DROP_ICON[filesState.mode]);
  const t = dropTexts(filesState.mode, blocked);
  $("dropZoneTitle").textContent = t.title;
  $("dropFormats").innerHTML = t.formats;
  $("folderTool").hidden = filesState.mode !== "mask";
  paintNote(blocked);
  paintDest();
}

function paintNote(blocked) {
  const note = $("filesNote");
  if (!blocked) {
    note.innerHTML = noteText(filesState.mode, Boolean(filesState.outDir));
    return;
  }
  note.replaceChildren(
    "Permanent redaction destroys what it covers and can't be re-run, so it only runs on the strongest engine. Standard matches patterns only, and High was measured missing a person's name on a real registration document. ",
  );
  if (filesState.fullReady) {
    note.append(
      h("button", { type: "button", class: "link-btn", "data-level": "maximum", text: "Switch to Maximum" }),
      " to enable it.",
    );
  } else {
    note.append(
      "Maximum needs the full detection model, which isn't installed yet. Add it in Settings → Detection to enable this.",
    );
  }
}

function paintDest() {
  $("destText").textContent = filesState.outDir ?? "the same folder as each file";
  $("destReset").hidden = !filesState.outDir;
}

function setOutDir(dir) {
  filesState.outDir = dir || null;
  if (filesState.outDir) storageSet("oskra.outDir", filesState.outDir);
  else storageRemove("oskra.outDir");
  setFileMode(filesState.mode);
  // The path may hold the user's name: the row says only which kind of place it is.
  record({ op: "settingChange", setting: "outDir", value: filesState.outDir ? "custom" : "default" });
}

async function switchIntensity(level) {
  setStatus(`Switching to ${level} intensity…`, "working");
  try {
    await invoke("set_intensity", { level });
    const settings = await invoke("get_settings");
    // The Detection view paints it and passes its intensity on to this view's gate.
    paintSettings(settings);
    record({ op: "settingChange", setting: "intensity", value: level });
    if (burnBlocked()) setStatus(`${level} intensity needs its on-device model installed first.`, "error");
    else setStatus(`Detection intensity: ${filesState.effectiveIntensity}. Permanent redaction is ready.`, "success");
  } catch (e) {
    setStatus(`Couldn't change intensity: ${e}`, "error");
  }
}

// Rows: newest first, a spinner while working, then a check or an alert in front.
function addFileRow(name) {
  const row = h(
    "li",
    { class: "file-row is-working" },
    h("span", { class: "spinner", "aria-hidden": "true" }),
    h(
      "div",
      { class: "file-main" },
      h("span", { class: "file-name", text: name }),
      h("span", { class: "file-line", text: "working…" }),
    ),
  );
  $("fileList").prepend(row);
  return row;
}

function settleRow(row, cls, iconId, text) {
  row.classList.remove("is-working");
  row.classList.add(cls);
  row.querySelector(".spinner")?.remove();
  if (!row.querySelector(".file-state")) row.prepend(icon(iconId, "icon file-state"));
  row.querySelector(".file-line").textContent = text;
}

const rowDone = (row, text) => settleRow(row, "is-done", "i-check", text);
const rowError = (row, text) => settleRow(row, "is-error", "i-alert", text);

const UNCHECKED_NOTE =
  "Not checked by reading the copy back, because OCR is not installed. Look it over before sharing it, or add OCR in Settings → Detection.";

// Finished, with a plain note under the line saying what was not done.
function rowUnchecked(row, text, note) {
  settleRow(row, "is-unchecked", "i-alert", text);
  row.querySelector(".file-main").append(h("span", { class: "file-note", text: note }));
}

function addOcrRetry(row, path) {
  if (row.querySelector(".ocr-retry")) return;
  const btn = h("button", {
    type: "button",
    class: "btn btn-ghost btn-sm ocr-retry",
    text: "Text garbled? Redo with OCR",
  });
  btn.addEventListener("click", () => {
    btn.remove();
    anonymizePath(path, true);
  });
  row.querySelector(".file-main").append(btn);
}

async function anonymizePath(path, forceOcr = false) {
  const name = baseName(path);
  const ext = extOf(path);
  const row = addFileRow(name);
  setStatus(forceOcr ? `Re-reading ${name} with OCR…` : `Anonymizing ${name}…`, "working");
  const t0 = performance.now();
  try {
    const r = await underSessionMapping((mappingId) =>
      invoke("mask_path", { path, mappingId, outDir: filesState.outDir, policy: policy(), forceOcr }),
    );
    paintMapState();
    const n = countSum(r?.counts);
    rowDone(row, typeof r?.outPath === "string" ? `→ ${baseName(r.outPath)} · ${n} masked` : `${n} masked`);
    if (ext === "pdf" && !forceOcr) addOcrRetry(row, path);
    setStatus(`Anonymized ${name}.`, "success");
    record(
      { op: "maskFile", ext, ok: true, ms: elapsed(t0), counts: r?.counts ?? {} },
      { op: "maskFile", filename: name, output: r?.text, counts: r?.counts, spans: r?.spans },
    ).then(() => refreshProtection());
  } catch (e) {
    rowError(row, String(e));
    setStatus(`Couldn't anonymize ${name}: ${e}`, "error");
    record({ op: "maskFile", ext, ok: false, ms: elapsed(t0), error: String(e) });
  }
}

async function restorePath(path) {
  if (!currentMappingId()) {
    setStatus("No mapping yet. Anonymize something first this session.", "error");
    return;
  }
  const name = baseName(path);
  const ext = extOf(path);
  const row = addFileRow(name);
  setStatus(`Restoring ${name}…`, "working");
  const t0 = performance.now();
  try {
    const r = await invoke("unmask_path", { path, mappingId: currentMappingId(), outDir: filesState.outDir });
    const written = typeof r?.outPath === "string" ? `→ ${baseName(r.outPath)}` : "";
    const then = (text) => `${written ? `${written} · ` : ""}${text}`;
    // Tokens the mapping did not know stay in the copy as written, and a copy of which nothing
    // came from this mapping is unchanged: neither is a restore.
    const outcome = restoreOutcome(r);
    const left = unrestoredCount(r);
    if (outcome === "done") {
      rowDone(row, written || "restored");
      setStatus(`Restored ${name}.`, "success");
    } else if (outcome === "partial") {
      rowError(row, then(`${left} not restored`));
      setStatus(
        `Restored ${name} in part: ${unrestoredPhrase(left)} not recognised by this session's mapping and left as written. Check the copy before using it.`,
        "error",
      );
    } else {
      rowError(row, then("nothing restored"));
      setStatus(`Nothing restored in ${name}: it ${nothingRestoredReason(r)}.`, "error");
    }
    record({ op: "unmaskFile", ext, ok: true, ms: elapsed(t0) }, { op: "unmaskFile", filename: name, output: r?.text });
  } catch (e) {
    rowError(row, String(e));
    setStatus(`Couldn't restore ${name}: ${e}`, "error");
    record({ op: "unmaskFile", ext, ok: false, ms: elapsed(t0), error: String(e) });
  }
}

async function burnPath(path) {
  if (burnBlocked()) {
    setStatus("Permanent redaction needs Maximum detection intensity.", "error");
    return;
  }
  if (!BURN_EXT.test(path)) {
    setStatus("Permanent redaction supports PDFs and images (png, jpg, webp).", "error");
    return;
  }
  const name = baseName(path);
  const ext = extOf(path);
  const isPdf = /\.pdf$/i.test(path);
  const text =
    `Burn the detected identifiers into a new copy of ${name}?\n\n` +
    (isPdf ? "" : "The image is read with OCR, then the matching pixels are painted over. ") +
    "The text under each bar is destroyed. This cannot be undone and produces no mapping. " +
    "Your original file is left untouched.";
  let yes = false;
  try {
    yes = await bridge().dialog.confirm(text, { title: "Redact permanently", kind: "warning" });
  } catch {
    yes = false;
  }
  if (!yes) return;
  const row = addFileRow(name);
  setStatus(`Redacting ${name}…`, "working");
  const t0 = performance.now();
  try {
    const r = await invoke("burn_path", { path, outDir: filesState.outDir, policy: policy() });
    // Without OCR the service cannot read the painted copy back to find what still shows (text
    // drawn in pictures, a font that lies about its letters): the copy is written, but not
    // checked, and the row must not look like one that was.
    if (r?.checked === false) {
      rowUnchecked(row, burnRowText(r, isPdf), UNCHECKED_NOTE);
      setStatus(`Redacted ${name}, but the copy was not checked: OCR is not installed.`, "error");
    } else {
      rowDone(row, burnRowText(r, isPdf));
      setStatus(`Redacted ${name}.`, "success");
    }
    record({ op: "burnFile", ext, ok: true, ms: elapsed(t0) });
  } catch (e) {
    rowError(row, String(e));
    setStatus(`Couldn't redact ${name}: ${e}`, "error");
    record({ op: "burnFile", ext, ok: false, ms: elapsed(t0), error: String(e) });
  }
}

export function handlePath(path) {
  if (filesState.mode === "burn") return burnPath(path);
  if (filesState.mode === "unmask") return restorePath(path);
  return anonymizePath(path);
}

async function pick(options) {
  try {
    const chosen = await bridge().dialog.open(options);
    return typeof chosen === "string" && chosen ? chosen : null;
  } catch {
    return null;
  }
}

// Under a folder run's row, every entry of the folder with where it was written or why it was
// not; open at once when something was not written, so nothing is left out unsaid.
function addFolderEntries(row, reply) {
  const lines = folderEntryLines(reply);
  if (lines.length === 0) return;
  const list = h("ul", { class: "file-entries", "aria-label": "Each file of the folder" });
  for (const { status, text } of lines) list.append(h("li", { class: `file-entry is-${status}`, text }));
  const open = lines.some((l) => l.status !== "masked");
  const details = h("details", { class: "file-details", open }, h("summary", { text: "Each file" }), list);
  row.querySelector(".file-main").append(details);
}

async function maskFolder() {
  const dir = await pick({ directory: true, multiple: false });
  if (!dir) return;
  const name = baseName(dir);
  setStatus(`Anonymizing folder ${name}…`, "working");
  const row = addFileRow(`${name}/`);
  const t0 = performance.now();
  try {
    // Under the session's mapping, like every file: its copies restore from the Restore tab.
    const r = await underSessionMapping((mappingId) =>
      invoke("mask_folder", { dir, mappingId, outDir: filesState.outDir, policy: policy() }),
    );
    paintMapState();
    rowDone(row, folderRowText(r));
    addFolderEntries(row, r);
    setStatus(`Masked ${r?.masked ?? 0} file(s) → ${r?.outDir ?? ""}`, "success");
    record({ op: "maskFolder", ok: true, ms: elapsed(t0), masked: r?.masked ?? 0, failed: r?.failed ?? 0 });
  } catch (e) {
    rowError(row, String(e));
    setStatus(`Folder failed: ${e}`, "error");
    record({ op: "maskFolder", ok: false, ms: elapsed(t0), error: String(e) });
  }
}

export function wireFilesPanel() {
  for (const [m, id] of Object.entries(MODES)) $(id).addEventListener("click", () => setFileMode(m));
  $("dropZone").addEventListener("click", async () => {
    // No picker for a mode that would refuse the file.
    if (filesState.mode === "burn" && burnBlocked()) return;
    const path = await pick({ directory: false, multiple: false });
    if (path) handlePath(path);
  });
  $("destChange").addEventListener("click", async () => {
    const dir = await pick({ directory: true, multiple: false });
    if (!dir) return;
    setOutDir(dir);
    setStatus(`Output files will be saved to ${dir}`, "success");
  });
  $("destReset").addEventListener("click", () => {
    setOutDir(null);
    setStatus("Output files will be saved next to each source file.", "success");
  });
  $("folderBtn").addEventListener("click", maskFolder);
  $("filesNote").addEventListener("click", (e) => {
    const btn = e.target.closest("[data-level]");
    if (btn) switchIntensity(btn.dataset.level);
  });
  // Every settings reply the Detection view paints reaches the redaction gate too.
  onNotice("intensity", setIntensityState);
  onNotice("map-state", (texts) => {
    $("filesMapState").textContent = texts.files;
  });
}

/** Marks the drop zone while a file is dragged over the window, unless the mode would refuse it. */
export function setDropHover(on) {
  $("dropZone").classList.toggle("is-hover", on && !(filesState.mode === "burn" && burnBlocked()));
}
