// Where the Audit tab's controls sit in the main window, laid out in Chromium at the window's
// size, for the end-to-end run to click them in the real program.
import { startServer, launch, openPage } from "../pages/harness.js";
import { describeModules } from "../../../../packages/server/src/audit/sources/select.js";

const [width, height] = (process.argv[2] ?? "1180x780").split("x").map(Number);
// The sources as the service will list them for this home folder, so the sheet has its height.
const modules = await describeModules(process.env.HOME);

const srv = await startServer();
const browser = await launch();
const at = {};
try {
  const { page } = await openPage(browser, srv.url, "index.html", {
    viewport: { width, height },
    storage: { "oskra.onboarded": "1", "oskra.coach": "done" },
    cfg: { replies: { audit_modules: modules, audit_jobs: [], audit_runs: [], audit_run: null, audit_start: {} } },
  });
  const centre = async (sel) => {
    const b = await page.locator(sel).boundingBox();
    return [Math.round(b.x + b.width / 2), Math.round(b.y + b.height / 2)];
  };
  await page.waitForSelector("#app:not([hidden])");
  at.auditTab = await centre("#tab-audit");
  await page.click("#tab-audit");
  at.newScan = await centre("#auditNew");
  await page.click("#auditNew");
  await page.waitForSelector("#scanSheet:not([hidden])");
  at.startScan = await centre("#startScan");
} finally {
  await browser.close();
  await srv.close();
}
for (const [k, [x, y]] of Object.entries(at)) console.log(`${k}=${x},${y}`);
