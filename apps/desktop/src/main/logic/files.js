// Names and texts of the Files panel that follow from a path or from the panel's state.

/** The part of a path after its last "/" or "\". */
export function baseName(path) {
  return String(path).split(/[/\\]/).pop();
}

/** The letters and digits after the base name's last dot, in lower case, or "". */
export function extOf(path) {
  const base = baseName(path);
  const dot = base.lastIndexOf(".");
  if (dot < 0) return "";
  const m = /^[A-Za-z0-9]+/.exec(base.slice(dot + 1));
  return m ? m[0].toLowerCase() : "";
}

/** Paths that permanent redaction takes: pdf and the images it can read with OCR. */
export const BURN_EXT = /\.(pdf|png|jpe?g|webp)$/i;

/** Sum of the numeric values of a counts object (0 when missing). */
export function countSum(counts) {
  if (!counts || typeof counts !== "object") return 0;
  let n = 0;
  for (const v of Object.values(counts)) if (typeof v === "number" && Number.isFinite(v)) n += v;
  return n;
}

/** Drop-zone title and formats line (markup) for a mode and gate. */
export function dropTexts(mode, blocked) {
  if (mode === "burn" && blocked) {
    return {
      title: "Needs Maximum detection",
      formats: "Lower tiers miss names on real documents, and a missed name can't be undone",
    };
  }
  if (mode === "burn")
    return {
      title: "Drop a PDF or image to redact permanently",
      formats: "pdf · png · jpg · webp · black bars burned into the page",
    };
  if (mode === "unmask")
    return {
      title: "Drop a masked file or click to restore",
      formats: "a <code>.masked.md</code> file → <code>.unmasked.md</code> (uses this session's mapping)",
    };
  return {
    title: "Drop a file or click to anonymize",
    formats: "pdf · docx · md · txt · csv · rtf → <code>.masked.md</code>",
  };
}

/** The panel note (markup) for a mode; the blocked redaction note is built by the panel. */
export function noteText(mode, chosenFolder) {
  const where = chosenFolder ? "to your chosen folder" : "next to the original";
  if (mode === "burn") {
    return `Renders each page to an image with the detected identifiers painted out, writing a <code>.redacted.pdf</code> (images become <code>.redacted.png</code>) ${where}. The text underneath is <strong>destroyed, not covered</strong>, so unlike anonymizing this <strong>cannot be undone</strong> and there is no mapping. Your original file is never modified.`;
  }
  if (mode === "unmask") {
    return `Restores a file you anonymized earlier this session, writing a <code>.unmasked.md</code> copy ${where}. Needs the live mapping, so don't quit before restoring.`;
  }
  return `Files are converted to Markdown, identifiers masked, and a <code>.masked.md</code> copy written ${where}. Nothing is uploaded.`;
}

/** The finished row of a redaction. */
export function burnRowText(reply, isPdf) {
  const out = baseName(typeof reply?.outPath === "string" ? reply.outPath : "");
  const n = typeof reply?.redactions === "number" ? reply.redactions : 0;
  const pages = typeof reply?.pages === "number" ? reply.pages : 0;
  return `→ ${out} · ${n} redacted${isPdf ? ` on ${pages} page(s)` : ""}`;
}

/** The finished row of a folder run: what was written, and how many were not. */
export function folderRowText(reply) {
  const failed = reply?.failed ? `, ${reply.failed} failed` : "";
  const skipped = reply?.skipped ? `, ${reply.skipped} skipped` : "";
  return `${reply?.masked ?? 0} masked${failed}${skipped} → ${baseName(reply?.outDir ?? "")}/`;
}

/** What became of each entry of a folder run: where it was written, or why it was not. */
export function folderEntryLines(reply) {
  const entries = Array.isArray(reply?.files) ? reply.files : [];
  return entries.map((f) => {
    const name = String(f?.name ?? "");
    if (f?.status === "masked") return { status: "masked", text: `${name} → ${baseName(String(f.outPath ?? ""))}` };
    const status = f?.status === "failed" ? "failed" : "skipped";
    return { status, text: `${name}: ${status === "failed" ? "not masked" : "skipped"}, ${String(f?.reason ?? "")}` };
  });
}
