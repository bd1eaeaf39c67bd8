// Where the controls of the Maximum road sit once onboarding is done: the Files tab, Redact
// permanently, the note's "Switch to Maximum", the unblocked drop zone, and in Settings →
// Detection the source-file model's button before and after a failed download (whose message
// stays open above it).
import { ONBOARDED, printPositions } from "./layout.mjs";

const settings = (effective) => ({
  persistMappings: false,
  countries: ["GB"],
  intensity: effective,
  effectiveIntensity: effective,
  liteReady: true,
  fullReady: true,
  pfReady: false,
});

const cfg = {
  replies: {
    status: { ready: true, tier: "lite", modelInstalled: true, ocrInstalled: true },
    ocr_lang_status: [],
    get_settings: settings("high"),
  },
};

await printPositions(process.argv[2], { storage: ONBOARDED, cfg }, async (page, centre, at) => {
  await page.waitForSelector("#app:not([hidden])");
  at.filesTab = await centre("#tab-files");
  await page.click("#tab-files");
  at.burnMode = await centre("#fileModeBurn");
  await page.click("#fileModeBurn");
  const link = '#filesNote [data-level="maximum"]';
  await page.waitForSelector(link);
  at.switchMaximum = await centre(link);
  await page.evaluate((s) => (window.__fake.replies.get_settings = s), settings("maximum"));
  await page.click(link);
  await page.waitForSelector("#dropZone:not(.is-blocked)");
  at.burnZone = await centre("#dropZone");
  at.settingsTab = await centre("#tab-settings");
  await page.click("#tab-settings");
  await page.waitForSelector("#pfRow:not([hidden])");
  at.addPf = await centre("#pfAddBtn");
  await page.evaluate(() => (window.__fake.fail.download_pf_model = "did not match"));
  await page.click("#pfAddBtn");
  await page.waitForSelector("#dlPanel2:not([hidden])");
  at.addPfAgain = await centre("#pfAddBtn");
});
