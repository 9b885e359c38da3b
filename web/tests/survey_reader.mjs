// The survey as a reader takes it in the page, for the browser test and the flash benchmark:
// its texts from the data files, a reader who types only on a screen that asks, and the walk
// from the launcher's menu to the end of the flash test.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { sourceDir, stepTimeoutMs, typeKey } from "./browser.mjs";

const linesOf = (folder, name) =>
  readFileSync(join(sourceDir, folder, "data", name), "latin1").split("\r\n");
export const texts = linesOf("survey", "RDQVERB1");
export const copy = linesOf("survey", "RDQCOPY1");
export const intro = linesOf("launcher", "INTRO.COP");
export const trimmed = text => text.trim();
export const text = k => trimmed(texts[k]);
export const numberText = n => (n < 0 ? "-" : " ") + String(Math.abs(n));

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
export const firstName = "Jos\u00e9";

// onScreen, when given, is awaited at each new screen the reader waited for, before a key.
export class Reader {
  constructor(page, { onScreen } = {}) { this.page = page; this.last = ""; this.onScreen = onScreen; }

  async waitFor(wanted, timeoutMs = stepTimeoutMs) {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      const shown = await screenText(this.page);
      if (shown !== this.last && wanted.every(part => shown.includes(part))) {
        this.last = shown;
        await this.onScreen?.();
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

// From the launcher's menu (the slowest machine type) to the flash test's results page, with
// the checks of the pages on the way; returns the exposures the page measured.
export async function throughTheFlashTest(page, reader) {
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
    return { blink: span.classList.contains("blink"),
             animation: getComputedStyle(span.firstElementChild).animationName };
  });
  assert.deepEqual(blinking, { blink: true, animation: "text-blink" }, "the title's prompt blinks");
  await reader.typeText("x");
  await reader.waitFor([text(0)]);
  // A name with a letter beyond ASCII: typed, kept as the PC's letter, shown back as the same.
  const entries = [firstName, "Halloway", "F", "Pinecrest", "Dunmore", "9"];
  for (let n = 1; n <= entries.length; ++n) await reader.typeEntry(n + 8, entries[n - 1]);
  await reader.press([text(4)], "X");

  // The flash test: two instruction pages, twenty items, the results page.
  await reader.press([trimmed(copy[22]), goOn], "x");
  await reader.press([goOn], "x");
  for (let n = 1; n <= 20; ++n) {
    await reader.press([text(8), text(34)], "x");
    await reader.press([texts[10] + numberText(n), text(9)], "1");
  }
  // Congratulated or thanked by name, whatever the answers made of the levels.
  await reader.press([`, ${firstName} Halloway` + texts[73], text(74), text(75), goOn], "x");
  return page.evaluate(() => StudioPage.state.exposures);
}

// Shown minus nominal milliseconds: the mean, the mean of their sizes, and the largest size.
export function exposureErrors(exposures) {
  const errors = exposures.map(e => e.shown - e.nominal);
  const sum = values => values.reduce((total, value) => total + value, 0);
  return {
    errors,
    mean: sum(errors) / errors.length,
    meanAbsolute: sum(errors.map(Math.abs)) / errors.length,
    most: Math.max(...errors.map(Math.abs)),
  };
}

// The measured exposures as lines of figures.
export function describeExposures(exposures) {
  const { errors, mean, meanAbsolute, most } = exposureErrors(exposures);
  const lines = exposures.map((e, i) =>
    `  phrase ${String(i + 1).padStart(2)}: nominal ${e.nominal.toFixed(1).padStart(7)} ms, ` +
    `shown ${e.shown.toFixed(1).padStart(7)} ms, error ${(e.shown - e.nominal).toFixed(1).padStart(6)} ms`);
  return [`flashed phrases in headless Chromium (${exposures.length}):`, ...lines,
          `  error: mean ${mean.toFixed(1)} ms, mean absolute ${meanAbsolute.toFixed(1)} ms, ` +
          `most ${most.toFixed(1)} ms (least ${Math.min(...errors).toFixed(1)} ms, ` +
          `greatest ${Math.max(...errors).toFixed(1)} ms)`].join("\n");
}


// From the flash test's results page through the three passages (the first left after a second
// and a half, too soon to have been read, the second read in eleven seconds, at some 800 words
// a minute, the third through the moving window) to the report's first page.
export async function throughThePassages(page, reader) {
  const goOn = text(33);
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
}

// The report's four pages, the end screen and the printing, to the closing screen.
export async function throughTheReport(page, reader) {
  await reader.waitFor([text(89), text(148)]);
  for (const shown of [text(108), text(124), text(140), text(89)]) {
    await reader.typeText("+");
    await reader.waitFor([shown]);
  }
  await reader.typeText("E");
  await reader.press([text(141), text(144)], "P");
  await reader.press([text(145)], "x");
  await page.waitForFunction(() => StudioPage.state.ended, { timeout: stepTimeoutMs });
}
