// The survey in the page, as a reader takes it: the launcher's page, which starts the survey's
// page with the chain block and the screen carried over; the form, the flash test, the three
// passages, the report paged through and printed; the printout saved as a text file, and the
// closing screen. Along the way the flash test's exposures are measured and reported.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  openPage, serveSite, sourceDir, startBrowser, stepTimeoutMs, typeKey,
} from "./browser.mjs";

let site, chromium, downloads;

before(async () => {
  site = await serveSite();
  chromium = await startBrowser();
  downloads = mkdtempSync(join(tmpdir(), "studio-downloads-"));
});
after(async () => {
  await chromium?.close();
  await site?.close();
  if (downloads) rmSync(downloads, { recursive: true, force: true });
});

const linesOf = (folder, name) =>
  readFileSync(join(sourceDir, folder, "data", name), "latin1").split("\r\n");
const texts = linesOf("survey", "RDQVERB1");
const copy = linesOf("survey", "RDQCOPY1");
const intro = linesOf("launcher", "INTRO.COP");
const trimmed = text => text.trim();
const text = k => trimmed(texts[k]);
const numberText = n => (n < 0 ? "-" : " ") + String(Math.abs(n));

// What the page shows, rows joined; empty while a page is being replaced by the next.
async function screenText(page) {
  try {
    return await page.evaluate(() => StudioPage.screenRows().map(row => row.text).join("\n"));
  } catch {
    return "";
  }
}

// Keys go only to a screen that asks for them: every prompt drops keys typed before it. A
// screen counts as new when it differs from the one the last key was typed on.
class Reader {
  constructor(page) { this.page = page; this.last = ""; }

  async waitFor(wanted, timeoutMs = stepTimeoutMs) {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      const shown = await screenText(this.page);
      if (shown !== this.last && wanted.every(part => shown.includes(part))) {
        this.last = shown;
        return;
      }
      await new Promise(resolve => setTimeout(resolve, 20));
    }
    assert.fail(`never saw ${JSON.stringify(wanted)}; the page shows:\n${await screenText(this.page)}`);
  }

  async press(wanted, key, timeoutMs) {
    await this.waitFor(wanted, timeoutMs);
    await this.typeText(key);
  }

  async typeText(keys) {
    for (const key of keys) await typeKey(this.page, key);
  }

  // A form entry is typed once the editor shows it on its row from the value column.
  async typeEntry(row, entry) {
    const end = Date.now() + stepTimeoutMs;
    await this.typeText(entry);
    while (Date.now() < end) {
      const rows = (await screenText(this.page)).split("\n");
      if ((rows[row - 1] ?? "").substring(31, 31 + entry.length) === entry) {
        await typeKey(this.page, "\r");
        return;
      }
      await new Promise(resolve => setTimeout(resolve, 20));
    }
    assert.fail(`entry ${entry} never showed on row ${row}`);
  }
}

function describeExposures(exposures) {
  const errors = exposures.map(e => e.shown - e.nominal);
  const mean = errors.reduce((sum, e) => sum + e, 0) / errors.length;
  const lines = exposures.map((e, i) =>
    `  phrase ${String(i + 1).padStart(2)}: nominal ${e.nominal.toFixed(1).padStart(7)} ms, ` +
    `shown ${e.shown.toFixed(1).padStart(7)} ms, error ${(e.shown - e.nominal).toFixed(1).padStart(6)} ms`);
  return [`flashed phrases in headless Chromium (${exposures.length}):`, ...lines,
          `  error: mean ${mean.toFixed(1)} ms, least ${Math.min(...errors).toFixed(1)} ms, ` +
          `most ${Math.max(...errors).toFixed(1)} ms`].join("\n");
}

test("the survey from the launcher's page to the saved report", async t => {
  const page = await openPage(chromium.browser, `${site.url}RDQINTRO.html`);
  const session = await chromium.browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  const reader = new Reader(page);
  const goOn = text(33);

  // The launcher: the slowest machine type; the cover; three pages; the fourth starts the
  // survey, whose page takes over the launcher's last screen and its first prompt stands under it.
  await reader.press(["Enter Selection"], "4");
  await reader.waitFor(["_".repeat(63)]);
  assert.deepEqual(await page.evaluate(() => StudioPage.frameShown()),
                   { columns: 80, border: 1, cursor: null }, "the cover in 80 columns, a blue border");
  await reader.typeText("x");
  await reader.press([trimmed(intro[0])], "x");
  await reader.press([trimmed(intro[9])], "x");
  await reader.press([trimmed(intro[18])], "x");
  await reader.waitFor([goOn, "HOW LONG IT TAKES"]);
  assert.match(page.url(), /QSTNR1\.html$/);
  await reader.typeText("x");

  await reader.waitFor([trimmed(copy[0]), trimmed(copy[5])]);
  const blinking = await page.evaluate(() => {
    const row = StudioPage.screenRows().findIndex(r => r.text.includes("PRESS ANY KEY TO BEGIN"));
    const spans = [...document.querySelectorAll("#screen .row")[row].children];
    const span = spans.find(s => s.textContent.includes("PRESS ANY KEY TO BEGIN"));
    return { blink: span.classList.contains("blink"), animation: getComputedStyle(span).animationName };
  });
  assert.deepEqual(blinking, { blink: true, animation: "text-blink" }, "the title's prompt blinks");
  await reader.typeText("x");
  await reader.waitFor([text(0)]);
  const entries = ["Wren", "Halloway", "F", "Pinecrest", "Dunmore", "9"];
  for (let n = 1; n <= entries.length; ++n) await reader.typeEntry(n + 8, entries[n - 1]);
  await reader.press([text(4)], "X");

  // The flash test: two instruction pages, twenty items, the results page.
  await reader.press([trimmed(copy[22]), goOn], "x");
  await reader.press([goOn], "x");
  for (let n = 1; n <= 20; ++n) {
    await reader.press([text(8), text(34)], "x");
    await reader.press([texts[10] + numberText(n), text(9)], "1");
  }
  await reader.press([texts[72] + "Wren Halloway" + texts[73], text(75), goOn], "x");
  const exposures = await page.evaluate(() => StudioPage.state.exposures);

  // The passages: two read in a second or so, the third through the moving window.
  const answerQuestions = async passage => {
    for (let q = 1; q <= 10; ++q) await reader.press([texts[12] + numberText(q) + ":", text(35)], "1");
    await reader.press([texts[42] + numberText(passage), text(43), goOn], "x");
  };
  await reader.press([trimmed(copy[136]), goOn], "x");
  await reader.press([text(38), goOn], "x");
  await reader.waitFor([trimmed(copy[146])]);
  await new Promise(resolve => setTimeout(resolve, 1500));
  await reader.typeText("x");
  await reader.press([trimmed(text(11)), goOn], "x");
  await answerQuestions(1);
  await reader.press([trimmed(copy[236]), goOn], "x");
  await reader.press([text(38), goOn], "x");
  await reader.waitFor([trimmed(copy[239])]);
  await new Promise(resolve => setTimeout(resolve, 1500));
  await reader.typeText("x");
  await reader.press([trimmed(text(17)), goOn], "x");
  await answerQuestions(2);
  await reader.press([trimmed(text(29)), goOn], "x");
  await reader.press([trimmed(text(31)), goOn], "x", 300000);
  await answerQuestions(3);

  // The report's four pages, the end screen, printing; "preview" ends at the closing screen.
  await reader.waitFor([text(89), text(148)]);
  for (const shown of [text(108), text(124), text(140), text(89)]) {
    await reader.typeText("+");
    await reader.waitFor([shown]);
  }
  await reader.typeText("E");
  await reader.press([text(141), text(144)], "P");
  await reader.press([text(145)], "x");
  await page.waitForFunction(() => StudioPage.state.ended, { timeout: stepTimeoutMs });
  const end = await page.evaluate(() => ({
    status: StudioPage.state.status, message: StudioPage.state.message,
    closing: !document.getElementById("closing").hidden,
    back: document.querySelector("#closing a").getAttribute("href"),
    offered: !document.getElementById("printout").hidden,
  }));
  assert.deepEqual(end, { status: 0, message: "", closing: true, back: "index.html", offered: true });

  // The printout saved from the page is the report, line by line.
  await page.click("#printout a");
  const saved = join(downloads, "report.txt");
  const deadline = Date.now() + stepTimeoutMs;
  while (!existsSync(saved) && Date.now() < deadline) await new Promise(r => setTimeout(r, 50));
  const report = readFileSync(saved, "latin1").split("\r\n");
  assert.equal(report.pop(), "", "every line ends in CR LF");
  assert.equal(report.length, 56);
  assert.equal(report[0], "     " + texts[89]);
  assert.equal(report[4], "     " + texts[94] + "Wren Halloway");
  assert.equal(report[55], "     " + texts[140]);
  assert.equal(await page.evaluate(() => document.getElementById("printed").textContent),
               report.map(line => line + "\r\n").join(""), "the page's printout is the same text");

  assert.equal(exposures.length, 20, "one exact wait per flashed phrase");
  for (const line of describeExposures(exposures).split("\n")) t.diagnostic(line);
  assert.deepEqual(page.errors, []);
  await page.close();
});
