// Where the main page's controls sit in the main window: the built page laid out in Chromium at
// the window's size ("WxH"), `walk` noting the centres it needs, printed `name=x,y` a line for
// an end-to-end run to click them in the real program. The layout is plain CSS with the bundled
// typeface, so both engines place the controls alike.
import { startServer, launch, openPage } from "../pages/harness.js";

export async function printPositions(size, options, walk) {
  const [width, height] = (size ?? "1180x780").split("x").map(Number);
  const srv = await startServer();
  const browser = await launch();
  const at = {};
  try {
    const { page } = await openPage(browser, srv.url, "index.html", { viewport: { width, height }, ...options });
    const centre = async (sel) => {
      const b = await page.locator(sel).boundingBox();
      return [Math.round(b.x + b.width / 2), Math.round(b.y + b.height / 2)];
    };
    await walk(page, centre, at);
  } finally {
    await browser.close();
    await srv.close();
  }
  for (const [k, [x, y]] of Object.entries(at)) console.log(`${k}=${x},${y}`);
}

// The page as it opens once onboarding is done.
export const ONBOARDED = { "oskra.onboarded": "1", "oskra.coach": "done" };
