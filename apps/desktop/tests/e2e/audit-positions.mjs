// Where the Audit tab's controls sit, for the audit run.
import { ONBOARDED, printPositions } from "./layout.mjs";
import { describeModules } from "../../../../packages/server/src/audit/sources/select.js";

// The sources as the service will list them for this home folder, so the sheet has its height.
const modules = await describeModules(process.env.HOME);

await printPositions(
  process.argv[2],
  {
    storage: ONBOARDED,
    cfg: { replies: { audit_modules: modules, audit_jobs: [], audit_runs: [], audit_run: null, audit_start: {} } },
  },
  async (page, centre, at) => {
    await page.waitForSelector("#app:not([hidden])");
    at.auditTab = await centre("#tab-audit");
    await page.click("#tab-audit");
    at.newScan = await centre("#auditNew");
    await page.click("#auditNew");
    await page.waitForSelector("#scanSheet:not([hidden])");
    at.startScan = await centre("#startScan");
  },
);
