// Lays the built main page out in Chromium at the main window's size and
// prints where the controls of the text round trip sit at each stage, so the
// end-to-end run can click them in the real window. The layout is plain CSS
// with the bundled typeface, so both engines place the controls alike.
import { startServer, launch, openPage, paste } from "../pages/harness.js";

const [width, height] = (process.argv[2] ?? "1180x780").split("x").map(Number);
const sample = process.argv[3] ?? "mail a@b.example";

const srv = await startServer();
const browser = await launch();
const at = {};
try {
  const { page } = await openPage(browser, srv.url, "index.html", { viewport: { width, height } });
  const centre = async (sel) => {
    const b = await page.locator(sel).boundingBox();
    return [Math.round(b.x + b.width / 2), Math.round(b.y + b.height / 2)];
  };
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
} finally {
  await browser.close();
  await srv.close();
}
for (const [k, [x, y]] of Object.entries(at)) console.log(`${k}=${x},${y}`);
