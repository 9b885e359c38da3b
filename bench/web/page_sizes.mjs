// What a browser really receives for each page of the web edition, through a static server that
// sends ready-made compressed files (as nginx's gzip_static or Caddy's precompressed do): once
// with the .gz files, once with the .br files. Each visit is a first one, in a fresh headless
// Chromium. The page's own bytes are counted as Chromium's network layer counts them
// (Network.loadingFinished's encodedDataLength: headers and the body as sent); the first visit's
// total adds the service worker's script and its first fill, as the server sent them (the
// worker fetches in a target of its own), and the ratio of the two is printed.
//
//   node bench/web/page_sizes.mjs     (after the web build and `npm ci` in web/tests)
import { serveSite, startBrowser } from "../../web/tests/browser.mjs";
import { programsWithPages } from "../../web/tests/program_table.mjs";

const pages = ["index.html", ...programsWithPages().map(({ program }) => `${program}.html`)];
const column = (value, width) => String(value).padStart(width);

// Chromium's count of one page's own requests: { bytes, files: [[path, bytes]] }.
async function countedByChromium(page) {
  const session = await page.createCDPSession();
  const names = new Map(), files = [];
  session.on("Network.responseReceived", ({ requestId, response }) =>
    names.set(requestId, new URL(response.url).pathname));
  session.on("Network.loadingFinished", ({ requestId, encodedDataLength }) =>
    files.push([names.get(requestId) ?? requestId, encodedDataLength]));
  await session.send("Network.enable");
  return { files, get bytes() { return files.reduce((sum, [, bytes]) => sum + bytes, 0); } };
}

// The server's count of what it sent: the bodies, and each response's status line and headers
// as Node writes them.
const sentBytes = requests => requests.reduce((sum, request) => sum + request.bytes + request.headerBytes, 0);

async function firstVisit(page, encoding) {
  const site = await serveSite({ encodings: [encoding] });
  const browser = await startBrowser();
  try {
    const tab = await browser.browser.newPage();
    const chromium = await countedByChromium(tab);
    await tab.goto(site.url + page, { waitUntil: "load" });
    if (page !== "index.html")
      await tab.waitForFunction(() => StudioPage.state.keyReads >= 1, { timeout: 60000 });
    const pageBytes = chromium.bytes;
    const pageFiles = [...chromium.files];
    // The worker's first fill is over once it has taken control of the page.
    await tab.evaluate(() => navigator.serviceWorker.ready.then(() => new Promise(resolve => {
      if (navigator.serviceWorker.controller) resolve();
      else navigator.serviceWorker.addEventListener("controllerchange", resolve);
    })));
    await new Promise(resolve => setTimeout(resolve, 500));
    return { pageBytes, pageFiles, visitBytes: sentBytes(site.requests) };
  } finally {
    await browser.close();
    await site.close();
  }
}

for (const encoding of ["gzip", "br"]) {
  console.log(`${encoding === "br" ? "brotli" : "gzip"}: a first visit of each page, in bytes received`);
  for (const page of pages) {
    const visit = await firstVisit(page, encoding);
    console.log(`${page.padEnd(18)} page ${column(visit.pageBytes, 7)}, first visit with the ` +
                `worker's fill ${column(visit.visitBytes, 7)} (${(visit.visitBytes / visit.pageBytes).toFixed(3)} × the page)`);
    for (const [name, bytes] of visit.pageFiles) console.log(`  ${name.padEnd(20)} ${column(bytes, 7)}`);
  }
}
