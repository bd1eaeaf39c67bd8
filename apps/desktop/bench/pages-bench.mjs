// Prints how quickly the main window becomes usable and how quickly a 2 KB
// paste comes back masked on screen, in headless Chromium with the scripted
// bridge (the bridge answers at once, so this is the page's own share).
import { startServer, launch, openPage, paste } from "../tests/pages/harness.js";

const RUNS = Number(process.env.RUNS ?? 15);
const line = "Write to Ana Ruiz at ana.ruiz@example.com or call 612 345 678, IBAN ES91 2100 0418 4502 0005 1332. ";
const text = line.repeat(Math.ceil(2048 / line.length)).slice(0, 2048);

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return `median ${q(0.5).toFixed(1)} ms, p90 ${q(0.9).toFixed(1)} ms, min ${s[0].toFixed(1)} ms (n=${s.length})`;
}

const srv = await startServer();
const browser = await launch();
const boot = [];
const paint = [];
try {
  for (let i = 0; i < RUNS; i++) {
    const { page, context } = await openPage(browser, srv.url, "index.html", {
      storage: { "oskra.onboarded": "1", "oskra.coach": "done" },
    });
    await page.waitForFunction(() => performance.getEntriesByName("oskra:text-interactive").length > 0);
    boot.push(await page.evaluate(() => performance.getEntriesByName("oskra:text-interactive")[0].startTime));
    await paste(page, text);
    await page.waitForFunction(() => performance.getEntriesByName("oskra:masked-painted").length > 0);
    paint.push(
      await page.evaluate(
        () =>
          performance.getEntriesByName("oskra:masked-painted")[0].startTime -
          performance.getEntriesByName("oskra:paste")[0].startTime,
      ),
    );
    await context.close();
  }
} finally {
  await browser.close();
  await srv.close();
}
console.log(`window shown → Text panel interactive: ${stats(boot)}`);
console.log(`2 KB paste → masked text painted:      ${stats(paint)}`);
