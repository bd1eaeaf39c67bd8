// Where the Files tab's controls sit in the main window, laid out in Chromium at the window's
// size, for the end-to-end run to click them in the real program.
import { startServer, launch, openPage } from "../pages/harness.js";

const [width, height] = (process.argv[2] ?? "1180x780").split("x").map(Number);
const srv = await startServer();
const browser = await launch();
const at = {};
try {
  const { page } = await openPage(browser, srv.url, "index.html", {
    viewport: { width, height },
    storage: { "oskra.onboarded": "1", "oskra.coach": "done" },
  });
  const centre = async (sel) => {
    const b = await page.locator(sel).boundingBox();
    return [Math.round(b.x + b.width / 2), Math.round(b.y + b.height / 2)];
  };
  await page.waitForSelector("#app:not([hidden])");
  at.filesTab = await centre("#tab-files");
  await page.click("#tab-files");
  at.dropZone = await centre("#dropZone");
  at.restoreMode = await centre("#fileModeUnmask");
  await page.click("#fileModeUnmask");
  at.restoreDropZone = await centre("#dropZone");
} finally {
  await browser.close();
  await srv.close();
}
for (const [k, [x, y]] of Object.entries(at)) console.log(`${k}=${x},${y}`);
