// The Audit tab: the "New scan" sheet, the running jobs and recent runs, and the findings as a
// rotation worklist and a personal-data summary with redaction of the AI-tool histories.
import { $, h } from "./dom.js";
import { bridge, invoke } from "./bridge.js";
import { onNotice } from "./notices.js";
import { setStatus } from "./frame.js";
import {
  censorParts,
  countText,
  credLabel,
  defaultTargets,
  redactionIntro,
  redactionNote,
  rotateUrlFor,
  scanRequest,
  sourceStateWord,
  sourceTitles,
  targetOn,
  timeAgo,
} from "./logic/audit.js";

const POLL_MS = 700;
const FIRST_RUN_NOTE =
  "Scan the places sensitive data collects on this machine — AI assistant histories, config files, shell history, your clipboard manager — for leaked credentials and personal data.";
const SHOWN_RUNS = 6;
const SHOWN_LOCATIONS = 5;

const auditState = {
  modules: [], // the scan sources audit_modules offers
  selected: null,
  targets: new Map(), // source id -> Set of chosen target ids
  shownRun: null, // the audit_run reply whose findings are on show
  opened: false,
  timer: null,
  findingsTab: "secrets",
  runs: [],
  viewingRunId: null,
  jobs: [],
  sinceDays: null,
  tier: "fast",
  notes: new Map(), // run id -> what the redaction footer said after a redaction run for it
};

// ── sources ──────────────────────────────────────────────────────────────────
async function loadAuditModules() {
  if (auditState.modules.length) return;
  let list = [];
  try {
    const reply = await invoke("audit_modules");
    if (Array.isArray(reply)) list = reply.filter((m) => m && typeof m.id === "string");
  } catch {
    list = [];
  }
  auditState.modules = list;
  if (!auditState.selected) auditState.selected = list.find((m) => m.present && m.defaultOn)?.id ?? null;
}

const moduleById = (id) => auditState.modules.find((m) => m.id === id);

// ── the sheet ────────────────────────────────────────────────────────────────
async function openSheet() {
  await loadAuditModules();
  $("scanSheet").hidden = false;
  renderSources();
  $("scanSheetClose").focus();
}

function closeSheet() {
  $("scanSheet").hidden = true;
}

function renderSources() {
  const list = $("auditSources");
  list.replaceChildren(...auditState.modules.map(sourceRow));
  const chosen = moduleById(auditState.selected);
  $("scanHint").textContent = chosen
    ? `Scanning ${String(chosen.title ?? chosen.id).toLowerCase()}.`
    : "Pick a source to scan.";
  $("startScan").disabled = !chosen;
}

function sourceRow(m) {
  const selected = m.id === auditState.selected;
  const absent = !m.present;
  const cls = ["source", absent && "is-absent", selected && "is-selected", !selected && auditState.selected && "is-dim"]
    .filter(Boolean)
    .join(" ");
  const row = h(
    "div",
    {
      class: cls,
      role: "radio",
      "aria-checked": selected ? "true" : "false",
      "aria-disabled": absent ? "true" : null,
      tabindex: absent ? null : "0",
      "data-id": m.id,
    },
    h(
      "div",
      { class: "source-head" },
      h("span", { class: "source-title", text: String(m.title ?? m.id) }),
      h("span", { class: "source-state", text: sourceStateWord(m) }),
    ),
    h("p", { class: "source-desc", text: String(m.description ?? "") }),
  );
  if (selected) {
    const chosen = auditState.targets.get(m.id) ?? null;
    const chips = (m.targets ?? []).map((t) => {
      const label = t.count ? `${t.label} · ${t.count}` : String(t.label);
      const on = targetOn(t, chosen);
      const chip = h("button", {
        type: "button",
        class: on ? "chip is-on" : "chip",
        "aria-pressed": on ? "true" : "false",
        text: label,
      });
      chip.addEventListener("click", (e) => {
        e.stopPropagation();
        toggleTarget(m, t.id);
      });
      return chip;
    });
    if (m.acceptsFolders) {
      const add = h("button", { type: "button", class: "chip chip-add", text: "+ Folder…" });
      add.addEventListener("click", (e) => {
        e.stopPropagation();
        addFolder(m);
      });
      chips.push(add);
    }
    if (chips.length) row.append(h("div", { class: "source-targets" }, ...chips));
  }
  const choose = () => {
    if (absent) return;
    auditState.selected = m.id;
    renderSources();
  };
  row.addEventListener("click", choose);
  row.addEventListener("keydown", (e) => {
    if (e.key === " " || e.key === "Enter") {
      e.preventDefault();
      choose();
    }
  });
  return row;
}

function toggleTarget(m, id) {
  let set = auditState.targets.get(m.id);
  if (!set) auditState.targets.set(m.id, (set = defaultTargets(m)));
  if (set.has(id)) set.delete(id);
  else set.add(id);
  renderSources();
}

async function addFolder(m) {
  let folder = null;
  try {
    folder = await bridge().dialog.open({ directory: true, multiple: false });
  } catch {
    folder = null;
  }
  if (typeof folder !== "string" || !folder) return;
  const set = auditState.targets.get(m.id) ?? new Set();
  set.add(folder);
  auditState.targets.set(m.id, set);
  auditState.selected = m.id;
  m.targets = Array.isArray(m.targets) ? m.targets : [];
  if (!m.targets.some((t) => t.id === folder)) m.targets.push({ id: folder, label: folder });
  renderSources();
}

function wireSegments(id, apply) {
  const group = $(id);
  for (const btn of group.querySelectorAll("button")) {
    btn.addEventListener("click", () => {
      for (const b of group.querySelectorAll("button")) {
        const on = b === btn;
        b.classList.toggle("is-active", on);
        b.setAttribute("aria-pressed", on ? "true" : "false");
      }
      apply(btn.dataset);
    });
  }
}

async function startScanJob() {
  if (!auditState.selected) return;
  const request = scanRequest(
    auditState.selected,
    auditState.targets.get(auditState.selected),
    auditState.sinceDays,
    auditState.tier,
  );
  closeSheet();
  try {
    await invoke("audit_start", { request });
  } catch (e) {
    setStatus(`Scan failed to start: ${e}`, "error");
    return;
  }
  pollJobs();
}

// ── jobs and runs ────────────────────────────────────────────────────────────
async function pollJobs() {
  let jobs;
  try {
    jobs = await invoke("audit_jobs");
  } catch {
    return;
  }
  auditState.jobs = Array.isArray(jobs) ? jobs.filter((j) => j && typeof j === "object") : [];
  renderJobs();
  const running = auditState.jobs.some((j) => j.status === "running");
  if (running && !auditState.timer) auditState.timer = setInterval(pollJobs, POLL_MS);
  else if (!running && auditState.timer) {
    clearInterval(auditState.timer);
    auditState.timer = null;
    refreshFindings(null);
  }
}

function renderJobs() {
  const section = $("auditScans");
  section.hidden = auditState.jobs.length === 0;
  const rows = [];
  for (const job of auditState.jobs.filter((j) => j.status === "running")) {
    const cancel = h("button", { type: "button", class: "btn btn-ghost btn-sm", text: "cancel" });
    cancel.addEventListener("click", async () => {
      try {
        await invoke("audit_cancel", { id: String(job.id) });
      } catch {
        return;
      }
      pollJobs();
    });
    rows.push(
      h(
        "li",
        { class: "scan-row is-running" },
        h("span", { class: "scan-what", text: typeof job.step === "string" && job.step ? job.step : "starting…" }),
        h("span", { class: "scan-alert", text: "scanning…" }),
        cancel,
      ),
    );
  }
  for (const run of auditState.runs.slice(0, SHOWN_RUNS)) {
    const titles = sourceTitles(run.modules, auditState.modules);
    const what = `${titles.length ? titles.join(", ") : "scan"} · ${timeAgo(run.scannedAt)}`;
    const row = h(
      "li",
      {
        class: run.id === auditState.viewingRunId ? "scan-row is-shown" : "scan-row",
        tabindex: "0",
        role: "button",
        "aria-current": run.id === auditState.viewingRunId ? "true" : null,
      },
      h("span", { class: "scan-what", text: what }),
      h("span", { class: "scan-count", text: countText(Number(run.total) || 0, "finding", "findings") }),
    );
    const open = () => refreshFindings(run.id);
    row.addEventListener("click", open);
    row.addEventListener("keydown", (e) => {
      if (e.key === "Enter" || e.key === " ") {
        e.preventDefault();
        open();
      }
    });
    rows.push(row);
  }
  $("auditScanList").replaceChildren(...rows);
}

async function refreshFindings(id) {
  try {
    const runs = await invoke("audit_runs");
    auditState.runs = Array.isArray(runs) ? runs.filter((r) => r && typeof r === "object") : [];
  } catch {
    auditState.runs = [];
  }
  let state = null;
  try {
    state = await invoke("audit_run", { id: id ?? null });
  } catch {
    state = null;
  }
  auditState.viewingRunId = state && typeof state === "object" && state.runId !== undefined ? state.runId : null;
  renderFindings(state && typeof state === "object" ? state : null);
  pollJobs();
}

// ── findings ─────────────────────────────────────────────────────────────────
function renderFindings(state) {
  auditState.shownRun = state;
  const groups = Array.isArray(state?.groups) ? state.groups : [];
  if (!state || groups.length === 0) {
    $("auditFindings").hidden = true;
    $("auditEmpty").hidden = false;
    renderEmpty(state);
    renderJobs();
    return;
  }
  $("auditEmpty").hidden = true;
  $("auditFindings").hidden = false;
  const secrets = groups.filter((g) => g.kind === "secret");
  const personal = groups.filter((g) => g.kind === "pii");
  const rotated = Array.isArray(state.rotated) ? state.rotated : [];
  $("auditSecretCount").textContent = String(state.secretTotal ?? 0);
  $("auditPiiCount").textContent = String(state.piiTotal ?? 0);
  const titles = sourceTitles(state.modules, auditState.modules);
  $("auditLastScan").textContent = titles.length
    ? `${titles.join(", ")} · ${timeAgo(state.scannedAt)}`
    : `Scanned ${timeAgo(state.scannedAt)}`;
  $("auditSecretList").replaceChildren(...secrets.map((g) => groupItem(g, rotated.includes(g.type))));
  $("auditPiiList").replaceChildren(...personal.map((g) => groupItem(g, false)));
  const tools = Array.isArray(state.tools) ? state.tools.length : 0;
  $("auditScope").textContent = `${state.piiTotal ?? 0} personal-data item(s) across ${tools} source(s).`;
  renderChange(state);
  renderRotated();
  $("auditRedactNote").textContent = auditState.notes.get(state.runId) ?? redactionIntro(state);
  showFindingsTab(auditState.findingsTab);
  renderJobs();
}

// Before any scan, what the tab is for; after a scan that found nothing, that it found nothing,
// where and when.
function renderEmpty(state) {
  const [title, note] = $("auditEmpty").querySelectorAll("p");
  if (!state) {
    title.textContent = "Nothing audited yet.";
    note.textContent = FIRST_RUN_NOTE;
    return;
  }
  const titles = sourceTitles(state.modules, auditState.modules);
  title.textContent = "Nothing found.";
  note.textContent = `${titles.length ? titles.join(", ") : "Scanned"} · ${timeAgo(state.scannedAt)}: no credentials or personal data found.`;
}

function renderChange(state) {
  const line = $("auditChange");
  const ok =
    state.previousScannedAt !== undefined && state.previousScannedAt !== null && typeof state.totalDelta === "number";
  line.hidden = !ok;
  if (!ok) return;
  const d = state.totalDelta;
  const ago = timeAgo(state.previousScannedAt);
  if (d > 0) line.replaceChildren(h("strong", { class: "alert", text: `+${d}` }), ` since the previous scan (${ago})`);
  else if (d < 0) line.replaceChildren(`${d} since the previous scan (${ago})`);
  else line.replaceChildren(`No change since the previous scan (${ago})`);
}

function renderRotated() {
  const rotated = Array.isArray(auditState.shownRun?.rotated) ? auditState.shownRun.rotated : [];
  const groups = (auditState.shownRun?.groups ?? []).filter((g) => g.kind === "secret").length;
  const line = $("auditRotated");
  line.hidden = rotated.length === 0;
  line.textContent = `${rotated.length} of ${groups} rotated`;
}

function groupItem(g, isRotated) {
  const count = Number(g.count) || 0;
  const locations = Array.isArray(g.locations) ? g.locations : [];
  const secret = g.kind === "secret";
  const label = h("span", { class: "group-label", text: credLabel(g.type) });
  const countEl = h("span", { class: "group-count", text: `×${count}` });
  const delta = Number(g.delta) > 0 ? h("span", { class: "group-delta alert", text: `+${g.delta}` }) : null;
  let action;
  if (secret) {
    action = h("a", { class: "group-action", href: rotateUrlFor(g.type), text: isRotated ? "rotated ✓" : "Rotate →" });
    action.addEventListener("click", (e) => {
      e.preventDefault();
      e.stopPropagation();
      rotate(g.type, item, action);
    });
  } else action = h("span", { class: "group-action muted", text: "personal data" });
  const head = h(
    "div",
    { class: "group-head", role: "button", tabindex: "0", "aria-expanded": "false" },
    h("span", { class: g.high ? "sev is-high" : "sev", "aria-label": g.high ? "high severity" : null }),
    label,
    countEl,
    delta,
    action,
    h("span", { class: "caret", "aria-hidden": "true", text: "▸" }),
  );
  const list = h("ul", { class: "group-locs", hidden: true }, ...locations.slice(0, SHOWN_LOCATIONS).map(locationItem));
  if (count > locations.length)
    list.append(h("li", { class: "loc-more", text: `…and ${count - locations.length} more` }));
  const item = h("li", { class: isRotated ? "group is-rotated" : "group" }, head, list);
  const toggle = () => {
    const open = list.hidden;
    list.hidden = !open;
    item.classList.toggle("is-open", open);
    head.setAttribute("aria-expanded", open ? "true" : "false");
  };
  head.addEventListener("click", toggle);
  head.addEventListener("keydown", (e) => {
    if (e.target === head && (e.key === "Enter" || e.key === " ")) {
      e.preventDefault();
      toggle();
    }
  });
  return item;
}

function locationItem(loc) {
  const src = `${loc?.src ?? ""}${typeof loc?.line === "number" ? `:${loc.line}` : ""}`;
  return h(
    "li",
    { class: "loc" },
    censored(loc?.preview),
    h("span", { class: "loc-tool", text: String(loc?.tool ?? "") }),
    h("span", { class: "loc-src", text: src }),
  );
}

/** The preview with a solid bar where its hidden middle was. */
function censored(preview) {
  const parts = censorParts(preview);
  if (!parts) return h("code", { class: "loc-preview", text: String(preview ?? "") });
  return h(
    "code",
    { class: "loc-preview" },
    parts.before,
    h("span", { class: "censor", "aria-label": "hidden" }),
    parts.after,
  );
}

function rotate(type, item, link) {
  bridge()
    .openUrl(link.getAttribute("href"))
    .catch(() => {});
  const state = auditState.shownRun;
  if (!state || item.classList.contains("is-rotated")) return;
  item.classList.add("is-rotated");
  link.textContent = "rotated ✓";
  state.rotated = Array.isArray(state.rotated) ? state.rotated : [];
  if (!state.rotated.includes(type)) state.rotated.push(type);
  renderRotated();
  invoke("audit_rotate", { type, rotated: true }).catch(() => {});
}

function showFindingsTab(which) {
  auditState.findingsTab = which;
  const secrets = which === "secrets";
  $("findTabSecrets").setAttribute("aria-selected", secrets ? "true" : "false");
  $("findTabPii").setAttribute("aria-selected", secrets ? "false" : "true");
  $("findTabSecrets").tabIndex = secrets ? 0 : -1;
  $("findTabPii").tabIndex = secrets ? -1 : 0;
  $("findPaneSecrets").hidden = !secrets;
  $("findPanePii").hidden = secrets;
}

// ── redaction ────────────────────────────────────────────────────────────────
// The note belongs to the run shown when the redaction began: it is shown again with that run,
// and another run shows its own.
async function runAuditSanitize(mode) {
  const state = auditState.shownRun;
  const say = (text) => {
    auditState.notes.set(state?.runId, text);
    if (auditState.shownRun?.runId === state?.runId) $("auditRedactNote").textContent = text;
  };
  say("Redacting…");
  let reply;
  try {
    reply = await invoke("sanitize_history", { mode, tier: auditState.tier || "fast" });
  } catch (e) {
    say(`Redaction failed: ${e}`);
    return;
  }
  say(redactionNote(mode, reply, state));
}

async function redactInPlace() {
  let yes = false;
  try {
    yes = await bridge().dialog.confirm(
      "Rewrite the original files in place? No unmasked copy is kept, so what is masked cannot be brought back.",
      { title: "Redact in place", kind: "warning" },
    );
  } catch {
    yes = false;
  }
  if (yes) runAuditSanitize("in-place");
}

// ── wiring ───────────────────────────────────────────────────────────────────
async function openAuditTab() {
  if (!auditState.opened) {
    auditState.opened = true;
    loadAuditModules();
    await refreshFindings(null);
  }
  pollJobs();
}

export function wireAudit() {
  $("auditNew").addEventListener("click", openSheet);
  $("scanSheetClose").addEventListener("click", closeSheet);
  $("scanSheet").addEventListener("click", (e) => {
    if (e.target === $("scanSheet")) closeSheet();
  });
  document.addEventListener("keydown", (e) => {
    if (e.key === "Escape" && !$("scanSheet").hidden) closeSheet();
  });
  $("startScan").addEventListener("click", startScanJob);
  wireSegments("segSince", (d) => {
    auditState.sinceDays = d.days ? Number(d.days) : null;
  });
  wireSegments("segDepth", (d) => {
    auditState.tier = d.tier;
  });
  $("findTabSecrets").addEventListener("click", () => showFindingsTab("secrets"));
  $("findTabPii").addEventListener("click", () => showFindingsTab("pii"));
  $("auditRedactCopies").addEventListener("click", () => runAuditSanitize("copy"));
  $("auditRedactInPlace").addEventListener("click", redactInPlace);
  onNotice("tab-opened", (tab) => {
    if (tab === "tab-audit") openAuditTab();
  });
}
