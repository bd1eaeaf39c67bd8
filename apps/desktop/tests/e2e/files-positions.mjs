// Where the Files tab's controls sit, for the files round trip.
import { ONBOARDED, printPositions } from "./layout.mjs";

await printPositions(process.argv[2], { storage: ONBOARDED }, async (page, centre, at) => {
  await page.waitForSelector("#app:not([hidden])");
  at.filesTab = await centre("#tab-files");
  await page.click("#tab-files");
  at.dropZone = await centre("#dropZone");
  at.restoreMode = await centre("#fileModeUnmask");
  await page.click("#fileModeUnmask");
  at.restoreDropZone = await centre("#dropZone");
});
