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
  copy, describeExposures, firstName, numberText, Reader, text, texts, throughTheFlashTest,
  trimmed,
} from "./survey_reader.mjs";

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
  const goOn = text(33);

  const exposures = await throughTheFlashTest(page, reader);

  // The passages: the first left after a second and a half, too soon to have been read, the
  // second read in eleven seconds, at some 800 words a minute, the third through the moving
  // window.
  const answerQuestions = async passage => {
    for (let q = 1; q <= 10; ++q) await reader.press([texts[12] + numberText(q) + ":", text(35)], "1");
    await reader.press([texts[42] + numberText(passage), text(43), goOn], "x");
  };
  await reader.press([trimmed(copy[136]), goOn], "x");
  await reader.press([text(38), goOn], "x");
  await reader.waitFor([trimmed(copy[146])]);
  await new Promise(resolve => setTimeout(resolve, 1500));
  await reader.typeText("x");
  await reader.press([text(58), goOn], "x");
  await answerQuestions(1);
  await reader.press([trimmed(copy[236]), goOn], "x");
  await reader.press([text(38), goOn], "x");
  await reader.waitFor([trimmed(copy[239])]);
  await new Promise(resolve => setTimeout(resolve, 11000));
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
  const report = readFileSync(saved, "utf8").split("\r\n");
  assert.equal(report.pop(), "", "every line ends in CR LF");
  assert.equal(report.length, 57);
  assert.equal(report[56], "\f", "the report ends with a form feed");
  assert.equal(report[0], "     " + texts[89]);
  assert.equal(report[4], "     " + texts[94] + `${firstName} Halloway`, "saved in UTF-8");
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
  const rows = readFileSync(savedResults, "utf8").split("\r\n");
  assert.equal(rows.pop(), "", "every row ends in CR LF");
  assert.equal(rows[0], "record,passage,item,level,nominal_ms,measured_ms,showings,category," +
                        "choice,right,seconds,words,rate,reading,rate_status,hidden_seconds," +
                        "field,value");
  const count = kind => rows.filter(row => row.startsWith(kind + ",")).length;
  assert.deepEqual([count("flash"), count("question"), count("passage")], [20, 30, 3]);
  assert.ok(rows.includes(`summary${",".repeat(16)}first_name,${firstName}`), "kept in UTF-8");
  const flashRows = rows.filter(row => row.startsWith("flash,")).map(row => row.split(","));
  assert.ok(flashRows.every(row => Number(row[5]) > 0), "each phrase's time on the screen measured");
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
