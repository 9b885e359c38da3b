// Lighthouse 12 over every page of the web edition, on its mobile preset (a mid-range phone on
// a slow 4G network, simulated), in Debian's headless Chromium, through a static server of
// ready-made .gz files: the scores of performance, accessibility, best practices and SEO, and
// the audits that kept a score below 100 with their own scores.
//
//   cd bench/web/lighthouse && npm ci && node run.mjs    (after the web build and `npm ci` in
//   web/tests; CHROME_PATH names another Chromium)
import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import { serveSite } from "../../../web/tests/browser.mjs";
import { programsWithPages } from "../../../web/tests/program_table.mjs";

const pages = ["", ...programsWithPages().map(({ program }) => `${program}.html`)];
const categories = ["performance", "accessibility", "best-practices", "seo"];

// The flags of the web tests' Chromium: no background traffic, and no sandbox only for root.
const flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"];
if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");

const site = await serveSite({ encodings: ["gzip"] });
const chrome = await chromeLauncher.launch({
  chromePath: process.env.CHROME_PATH ?? "/usr/bin/chromium", chromeFlags: flags,
});
try {
  for (const page of pages) {
    const { lhr } = await lighthouse(site.url + page, {
      port: chrome.port, output: "json", logLevel: "error", onlyCategories: categories,
    });
    const scores = categories.map(id => `${id} ${Math.round(lhr.categories[id].score * 100)}`);
    console.log(`${(page || "index.html").padEnd(16)} ${scores.join(", ")}`);
    for (const id of categories) {
      for (const { id: audit } of lhr.categories[id].auditRefs) {
        const result = lhr.audits[audit];
        if (result.score !== null && result.score < 1 && result.scoreDisplayMode !== "informative" &&
            result.scoreDisplayMode !== "manual")
          console.log(`  ${id}: ${audit} ${result.score}${result.displayValue ? ` (${result.displayValue})` : ""}`);
      }
    }
    const metrics = ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
                     "cumulative-layout-shift", "speed-index"]
      .map(id => `${id} ${lhr.audits[id].displayValue}`);
    console.log(`  ${metrics.join(", ")}`);
  }
} finally {
  await chrome.kill();
  await site.close();
}
