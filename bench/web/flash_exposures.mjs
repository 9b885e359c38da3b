// How long the survey's flashed phrases are really shown in the web edition, against their
// nominal time, in Debian's headless Chromium: each trial walks from the launcher's page to the
// end of the flash test (twenty phrases) and reads the page's own record of the frame that first
// showed each phrase and the frame that replaced it.
//
//   node bench/web/flash_exposures.mjs [trials]     (after the web build and `npm ci` in web/tests)
import { openPage, serveSite, startBrowser } from "../../web/tests/browser.mjs";
import { Reader, throughTheFlashTest } from "../../web/tests/survey_reader.mjs";

const trials = Number(process.argv[2] ?? 3);
const site = await serveSite();
const chromium = await startBrowser();
const errors = [];
let frames = { early: 0, onTime: 0, oneLate: 0, later: 0 };
try {
  for (let trial = 1; trial <= trials; ++trial) {
    const page = await openPage(chromium.browser, `${site.url}RDQINTRO.html`);
    const exposures = await throughTheFlashTest(page, new Reader(page));
    await page.close();
    const frameMs = 1000 / 60;
    for (const { nominal, shown } of exposures) {
      const error = shown - nominal;
      errors.push(error);
      if (error < -1) ++frames.early;
      else if (error < 1) ++frames.onTime;
      else if (error <= frameMs + 1) ++frames.oneLate;
      else ++frames.later;
    }
    const mean = exposures.reduce((sum, e) => sum + e.shown - e.nominal, 0) / exposures.length;
    console.log(`trial ${trial}: ${exposures.length} phrases, nominal ` +
                `${Math.min(...exposures.map(e => e.nominal)).toFixed(0)}-` +
                `${Math.max(...exposures.map(e => e.nominal)).toFixed(0)} ms, mean error ` +
                `${mean.toFixed(1)} ms`);
  }
} finally {
  await chromium.close();
  await site.close();
}
errors.sort((a, b) => a - b);
const at = share => errors[Math.min(errors.length - 1, Math.floor(share * errors.length))];
const mean = errors.reduce((sum, e) => sum + e, 0) / errors.length;
console.log(`shown minus nominal over ${errors.length} phrases: mean ${mean.toFixed(1)} ms, ` +
            `least ${errors[0].toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, ` +
            `95th percentile ${at(0.95).toFixed(1)} ms, most ${errors.at(-1).toFixed(1)} ms`);
console.log(`more than 1 ms early: ${frames.early}; within 1 ms: ${frames.onTime}; ` +
            `up to one frame late: ${frames.oneLate}; later: ${frames.later}`);
