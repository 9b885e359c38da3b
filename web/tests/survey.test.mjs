// The survey in the page, as a reader takes it: the launcher's page, which starts the survey's
// page with the chain block and the screen carried over; the form, the flash test, the three
// passages, the report paged through and printed; the printout saved as a text file, the
// session's results saved as a CSV file and kept in the browser, and the closing screen. Along
// the way the flash test's exposures are measured and reported.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openPage, serveSite, startBrowser, stepTimeoutMs } from "./browser.mjs";
import {
  describeExposures, firstName, Reader, text, texts, throughTheFlashTest, throughThePassages,
  throughTheReport, trimmed,
} from "./survey_reader.mjs";

// The rows of a CSV text (RFC 4180): fields in double quotes may hold commas, quotes (doubled)
// and line breaks.
function parseCsv(text) {
  const rows = [];
  let row = [], field = "", quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"' && text[i + 1] === '"') { field += '"'; ++i; }
      else if (ch === '"') quoted = false;
      else field += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ",") { row.push(field); field = ""; }
    else if (ch === "\r" && text[i + 1] === "\n") { row.push(field); rows.push(row); row = []; field = ""; ++i; }
    else field += ch;
  }
  return rows;
}

let site, chromium, downloads;

before(async () => {
  site = await serveSite();
  downloads = mkdtempSync(join(tmpdir(), "studio-downloads-"));
  chromium = await startBrowser({ downloads });
});
after(async () => {
  await chromium?.close();
  await site?.close();
  if (downloads) rmSync(downloads, { recursive: true, force: true });
});

test("the survey from the launcher's page to the saved report", async t => {
  const page = await openPage(chromium.browser, `${site.url}RDQINTRO.html`);
  const reader = new Reader(page);

  const exposures = await throughTheFlashTest(page, reader);
  await throughThePassages(page, reader);
  // The report's four pages, the end screen, printing; "preview" ends at the closing screen.
  await throughTheReport(page, reader);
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
  const report = readFileSync(saved, "utf8").split("\r\n");
  assert.equal(report.pop(), "", "every line ends in CR LF");
  assert.equal(report.length, 57);
  assert.equal(report[56], "\f", "the report ends with a form feed");
  assert.equal(report[0], "     " + texts[89]);
  // A reader who gave a school grade is named without "Mr." or "Ms.".
  assert.equal(report[4], "     " + texts[95] + `${firstName} Halloway`, "saved in UTF-8");
  assert.equal(report[55], "     " + texts[140]);
  assert.equal(await page.evaluate(() => document.getElementById("printed").textContent),
               report.map(line => line + "\r\n").join(""), "the page's printout is the same text");

  // The session's results: offered to save beside the report, and kept in the browser.
  const offered = await page.evaluate(() => ({
    shown: !document.getElementById("results").hidden,
    name: document.querySelector("#results a").download,
  }));
  assert.ok(offered.shown, "the session's results are offered");
  assert.match(offered.name, new RegExp(`^\\d{4}-\\d\\d-\\d\\d_\\d{6}_${firstName}-Halloway\\.csv$`));
  await page.click("#results a");
  const savedResults = join(downloads, offered.name);
  while (!existsSync(savedResults) && Date.now() < deadline) await new Promise(r => setTimeout(r, 50));
  const resultsText = readFileSync(savedResults, "utf8");
  assert.ok(resultsText.endsWith("\r\n"), "every row ends in CR LF");
  const rows = parseCsv(resultsText);
  assert.equal(rows[0].join(","),
               "session,reader,row,record,passage,item,level,shown,choice_1,choice_2,choice_3," +
               "choice_4,correct,answer,right,onset_ms,response_ms,category,nominal_ms," +
               "measured_ms,showings,reading,reading_ms,hidden_ms,words,rate,rate_status,field," +
               "value");
  const column = name => rows[0].indexOf(name);
  const ofKind = kind => rows.filter(row => row[column("record")] === kind);
  assert.deepEqual([ofKind("flash").length, ofKind("question").length, ofKind("passage").length],
                   [20, 30, 3]);
  const stem = offered.name.replace(/\.csv$/, "");
  assert.ok(rows.slice(1).every((row, i) => row.length === rows[0].length &&
                                            row[column("session")] === stem &&
                                            row[column("row")] === String(i + 1)),
            "every row names its session and its number");
  const summary = Object.fromEntries(ofKind("summary").map(row => [row[column("field")],
                                                                   row[column("value")]]));
  assert.equal(summary.first_name, firstName, "kept in UTF-8");
  assert.equal(summary.state, "complete");
  assert.ok(ofKind("flash").every(row => Number(row[column("measured_ms")]) > 0),
            "each phrase's time on the screen measured");
  const keptFiles = await page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open("/QSTNR1");
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const keys = request.result.transaction("FILE_DATA").objectStore("FILE_DATA").getAllKeys();
      keys.onsuccess = () => resolve(keys.result.map(String));
      keys.onerror = () => reject(keys.error);
    };
  }));
  assert.ok(keptFiles.includes(`/QSTNR1/results/${offered.name}`), keptFiles.join(" "));

  assert.equal(exposures.length, 20, "one exact wait per flashed phrase");
  for (const line of describeExposures(exposures).split("\n")) t.diagnostic(line);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A file kept where the results folder would be: the session's file cannot be kept. The end
// screen gives the whole reason, and the page ends as a terminal run would, with status 1 and
// the reason, not as a normal end.
test("results that cannot be kept end the survey's page with the reason", async () => {
  const page = await openPage(chromium.browser, `${site.url}RDQINTRO.html`);
  await page.evaluate(async () => {
    await new Promise((resolve, reject) => {
      const request = indexedDB.deleteDatabase("/QSTNR1");
      request.onsuccess = resolve;
      request.onerror = () => reject(request.error);
    });
    await StudioSite.writeKept("/QSTNR1", new Map([["/QSTNR1/results", new Uint8Array([120])]]));
  });
  const reader = new Reader(page);
  await throughTheFlashTest(page, reader);
  await throughThePassages(page, reader);
  await reader.press([text(89), text(148)], "E");
  const reason = "/QSTNR1/results: Not a directory";
  await reader.waitFor([text(141), "The results could not be kept"]);
  const note = (await page.evaluate(() => StudioPage.screenRows()))
    .slice(18).map(row => trimmed(row.text)).filter(line => line !== "").join(" ");
  assert.ok(note.includes(reason), note);
  await reader.typeText("\r");
  await page.waitForFunction(() => StudioPage.state.ended, { timeout: stepTimeoutMs });
  const end = await page.evaluate(() => ({
    status: StudioPage.state.status, message: StudioPage.state.message,
    shown: document.querySelector("#closing .reason").textContent,
  }));
  assert.equal(end.status, 1);
  assert.ok(end.message.endsWith(reason), end.message);
  assert.equal(end.shown, `The program stopped: ${end.message}`);
  await page.close();
});
