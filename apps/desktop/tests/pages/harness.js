// Serves the built pages under the application's content security policy and
// drives them in headless Chromium with a scripted fake bridge.
import http from "node:http";
import { createHash } from "node:crypto";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { installFakeBridge } from "./fake-bridge.js";

const here = path.dirname(fileURLToPath(import.meta.url));
export const DIST = path.resolve(here, "../../dist");
export const OUT = path.resolve(here, "../../../../build/test-output");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".woff2": "font/woff2",
  ".map": "application/json",
  ".txt": "text/plain; charset=utf-8",
};

async function scriptHashes() {
  const out = [];
  for (const f of ["main.js", "about.js"]) {
    const bytes = await readFile(path.join(DIST, f));
    out.push(`'sha256-${createHash("sha256").update(bytes).digest("base64")}'`);
  }
  return out;
}

// The program's policy for every page (the drift check holds it to the program's own); serving a
// page adds the script-src with the scripts' hashes, as the program does.
const CONTENT_SECURITY_POLICY = "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'";

export async function startServer() {
  const csp = `${CONTENT_SECURITY_POLICY}; script-src 'self' ${(await scriptHashes()).join(" ")}`;
  const violations = [];
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, "http://x");
    if (url.pathname === "/csp-report") {
      let body = "";
      req.on("data", (c) => {
        body += c;
      });
      req.on("end", () => {
        violations.push(body);
        res.end();
      });
      return;
    }
    const rel = url.pathname === "/" ? "/index.html" : url.pathname;
    const file = path.join(DIST, path.normalize(rel));
    if (!file.startsWith(DIST)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      const headers = { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" };
      if (file.endsWith(".html")) headers["content-security-policy"] = `${csp}; report-uri /csp-report`;
      res.writeHead(200, headers).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}`, violations, close: () => new Promise((r) => server.close(r)) };
}

export async function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

/**
 * A fresh page on `file` with the fake bridge. `cfg` scripts the bridge,
 * `storage` presets local storage, `media` sets colour scheme and motion.
 * With `clock`, time in the page stands still from its first script on and
 * moves only as the test moves it (`page.clock.runFor`): a timer then fires
 * exactly as often as the time given says, however loaded the machine is.
 */
export async function openPage(
  browser,
  base,
  file,
  {
    cfg = {},
    storage = {},
    colorScheme = "light",
    reducedMotion = "no-preference",
    viewport = { width: 1180, height: 780 },
    clock = false,
  } = {},
) {
  const context = await browser.newContext({ viewport, colorScheme, reducedMotion });
  if (clock) {
    const now = Date.now();
    await context.clock.install({ time: now });
    await context.clock.pauseAt(now);
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("requestfailed", (r) => errors.push(`request failed: ${r.url()}`));
  page.on("response", (r) => {
    if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`);
  });
  await page.addInitScript(installFakeBridge, { cfg, storage });
  // Every content security policy violation, as the page itself is told of it.
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`),
    );
  });
  await page.goto(`${base}/${file}`);
  return { page, context, errors };
}

/**
 * Pastes like a person: the paste event first, carrying the text; then, unless
 * the page took the paste over, the field's value changes and "input" follows.
 * The pasted text replaces the field's whole content.
 */
export async function paste(page, text) {
  await page.evaluate((t) => {
    const ta = document.getElementById("input");
    ta.focus();
    ta.select();
    const clipboardData = new DataTransfer();
    clipboardData.setData("text/plain", t);
    if (!ta.dispatchEvent(new ClipboardEvent("paste", { bubbles: true, cancelable: true, clipboardData }))) return;
    ta.value = t;
    ta.dispatchEvent(new Event("input", { bubbles: true }));
  }, text);
}

export const fake = (page, fn, arg) => page.evaluate(fn, arg);
export const rows = (page, op) =>
  page.evaluate(
    (o) => window.__fake.calls.filter((c) => c.cmd === "record_event" && (!o || c.args.metrics.op === o)),
    op,
  );
export const statusText = (page) => page.locator("#status").textContent();

/** A browser and server shared by one test file. */
export function suite(t) {
  const env = {};
  t.before(async () => {
    env.srv = await startServer();
    env.browser = await launch();
  });
  t.after(async () => {
    await env.browser?.close();
    await env.srv?.close();
  });
  env.open = async (file, opts) => {
    const o = await openPage(env.browser, env.srv.url, file, opts);
    return o;
  };
  return env;
}
