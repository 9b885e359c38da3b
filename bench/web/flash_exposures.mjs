// How long the survey's flashed phrases are really shown in the web edition, against their
// nominal time, in Debian's headless Chromium: each trial walks from the launcher's page to the
// end of the flash test (twenty phrases) and reads the page's own record of the frame that first
// showed each phrase and the frame that replaced it. A phrase ends on the frame nearest its
// deadline, so at 60 Hz none should be off by more than half a frame (8.3 ms).
//
//   node bench/web/flash_exposures.mjs [trials]     (after the web build and `npm ci` in web/tests)
import { openPage, serveSite, startBrowser } from "../../web/tests/browser.mjs";
import { exposureErrors, Reader, throughTheFlashTest } from "../../web/tests/survey_reader.mjs";

const trials = Number(process.argv[2] ?? 3);
const halfFrameMs = 1000 / 60 / 2;
const site = await serveSite();
const chromium = await startBrowser();
const all = [];
try {
  for (let trial = 1; trial <= trials; ++trial) {
    const page = await openPage(chromium.browser, `${site.url}RDQINTRO.html`);
    const exposures = await throughTheFlashTest(page, new Reader(page));
    await page.close();
    all.push(...exposures);
    const { mean, meanAbsolute, most } = exposureErrors(exposures);
    console.log(`trial ${trial}: ${exposures.length} phrases, nominal ` +
                `${Math.min(...exposures.map(e => e.nominal)).toFixed(0)}-` +
                `${Math.max(...exposures.map(e => e.nominal)).toFixed(0)} ms; error mean ` +
                `${mean.toFixed(1)} ms, mean absolute ${meanAbsolute.toFixed(1)} ms, most ` +
                `${most.toFixed(1)} ms`);
  }
} finally {
  await chromium.close();
  await site.close();
}
const { errors, mean, meanAbsolute, most } = exposureErrors(all);
errors.sort((a, b) => a - b);
const at = share => errors[Math.min(errors.length - 1, Math.floor(share * errors.length))];
console.log(`shown minus nominal over ${errors.length} phrases: mean ${mean.toFixed(1)} ms, ` +
            `mean absolute ${meanAbsolute.toFixed(1)} ms, most ${most.toFixed(1)} ms; least ` +
            `${errors[0].toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, greatest ` +
            `${errors.at(-1).toFixed(1)} ms`);
const within = errors.filter(error => Math.abs(error) <= halfFrameMs + 1).length;
console.log(`within half a frame at 60 Hz (8.3 ms, 1 ms of leeway): ${within}; beyond: ` +
            `${errors.length - within}`);
