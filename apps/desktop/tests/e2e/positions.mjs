// Where the controls of the text round trip sit at each stage, from onboarding to the restored
// text and the Forget that follows it.
import { printPositions } from "./layout.mjs";
import { paste } from "../pages/harness.js";

const sample = process.argv[3] ?? "mail a@b.example";

await printPositions(process.argv[2], {}, async (page, centre, at) => {
  await page.waitForSelector("#onboarding:not([hidden])");

  await page.click('[data-go="1"]');

  await page.click("#engineLite");

  await page.click("#enterApp");
  at.field = await centre("#input");
  await paste(page, sample);
  await page.waitForSelector("#result:not([hidden])");
  at.copySettled = await centre("#copyBtn");
  at.unmaskTab = await centre("#modeUnmask");
  await page.click("#modeUnmask");
  at.run = await centre("#runBtn");
  await page.click("#runBtn");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Restored to the original.");
  at.copyRestored = await centre("#copyBtn");
  at.forget = await centre("#forgetBtn");
  at.maskTab = await centre("#modeMask");
  at.dashTab = await centre("#tab-dash");
});
