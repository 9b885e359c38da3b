// The pages for readers who do not use a mouse or do not see the screen: axe finds nothing on any
// page, a screen reader hears only the rows that changed, blinking stops when the reader asks for
// less motion, and a key the page names takes the keyboard out of the screen.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { test } from "node:test";
import { inFirefox, openPage, siteAndBrowserForTests, waitForKeyRead } from "./browser.mjs";
import { programsWithPages } from "./program_table.mjs";

const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
const shared = siteAndBrowserForTests();

// The contrast of an element's text with its background, as WCAG counts it.
const contrastOf = (page, selector) => page.evaluate(selector => {
  const element = document.querySelector(selector);
  const channels = colour => colour.match(/[\d.]+/g).slice(0, 3).map(Number);
  const luminance = colour => {
    const [r, g, b] = channels(colour).map(c => c / 255)
      .map(c => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const style = getComputedStyle(element);
  const [light, dark] = [luminance(style.color), luminance(style.backgroundColor)]
    .sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}, selector);

// What axe finds on the page as it stands: one line per rule broken, with the elements.
async function violations(page) {
  await page.addScriptTag({ path: axePath });
  const found = await page.evaluate(async () => (await axe.run(document)).violations);
  return found.map(v => `${v.id}: ${v.nodes.map(node => node.target.join(" ")).join(", ")}`);
}

test("axe finds no violation on any page, its panels and its end", async () => {
  const index = await openPage(shared.chromium.browser, shared.site.url);
  assert.deepEqual(await violations(index), [], "the start page");
  await index.close();
  for (const { program } of programsWithPages()) {
    const page = await openPage(shared.chromium.browser, `${shared.site.url}${program}.html`);
    await page.waitForFunction(() => StudioPage.state.keyReads >= 1 || StudioPage.state.ended,
                               { timeout: 60000 });
    assert.deepEqual(await violations(page), [], `${program}: the screen`);
    // The printout's panel under the screen, as the survey offers its report.
    await page.evaluate(() => StudioPage.offerPrintout("a report\r\n"));
    assert.deepEqual(await violations(page), [], `${program}: the printout offered`);
    const printIt = await contrastOf(page, "#printout button");
    assert.ok(printIt >= 4.5, `${program}: the "Print it" button's contrast ${printIt.toFixed(2)}:1`);
    await page.evaluate(() => StudioPage.showEnd(1, "read TOPSC.dat: damaged"));
    assert.deepEqual(await violations(page), [], `${program}: the closing screen`);
    await page.close();
  }
});

test("the live region speaks the rows that changed, without runs of blanks", async () => {
  const page = await openPage(shared.chromium.browser, `${shared.site.url}zarno.html?seed=7`);
  await waitForKeyRead(page, 1);
  const spoken = await page.evaluate(async () => {
    const cellsOf = text => [...text.padEnd(40)].flatMap(ch => [ch.charCodeAt(0), 15, 1, 0]);
    const heard = async () => {
      await new Promise(resolve => setTimeout(resolve, 0));
      return [...document.getElementById("spoken").children].map(line => line.textContent);
    };
    const seen = [];
    StudioPage.drawRow(3, 40, cellsOf("  TOTAL      $ 1,200,000   "));
    StudioPage.drawRow(5, 40, cellsOf("NEXT"));
    seen.push(await heard());
    StudioPage.drawRow(3, 40, cellsOf("  TOTAL      $ 1,200,000   "));  // the same text again
    StudioPage.drawRow(9, 40, cellsOf("   "));                            // a row cleared
    StudioPage.drawRow(7, 40, cellsOf("WEEK  2"));
    seen.push(await heard());
    return { seen, live: document.getElementById("spoken").getAttribute("aria-live"),
             screen: document.getElementById("screen").getAttribute("aria-live") };
  });
  assert.deepEqual(spoken, {
    seen: [["TOTAL $ 1,200,000", "NEXT"], ["WEEK 2"]], live: "polite", screen: null,
  });
  await page.close();
});

test("blinking stops when the reader asks for less motion", { skip: inFirefox &&
     "Firefox's WebDriver BiDi emulates no media features" }, async () => {
  const page = await openPage(shared.chromium.browser, `${shared.site.url}zarno.html?seed=7`);
  await waitForKeyRead(page, 1);
  const animations = () => page.evaluate(() => {
    const cells = [...`${"BLINK".padEnd(40)}`].flatMap(ch => [ch.charCodeAt(0), 15, 1, 1]);
    StudioPage.drawRow(20, 40, cells);
    StudioPage.placeCursor(20, 7, true);
    const blinking = document.querySelectorAll("#screen .row")[19].querySelector(".blink > span");
    return [getComputedStyle(blinking).animationName,
            getComputedStyle(document.querySelector("#screen .cursor")).animationName];
  });
  assert.deepEqual(await animations(), ["text-blink", "cursor-blink"]);
  await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
  assert.deepEqual(await animations(), ["none", "none"]);
  await page.close();
});

test("a key the page names takes the keyboard out of the screen, and Tab brings it back", async () => {
  const page = await openPage(shared.chromium.browser, `${shared.site.url}zarno.html?seed=7`);
  await waitForKeyRead(page, 1);
  const focus = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
  assert.equal(await focus(), "frame", "the screen has the keyboard from the start");
  const named = await page.evaluate(() => document.getElementById("leave-key").textContent);
  assert.match(named, /Ctrl\+\]/);
  assert.match(await page.evaluate(() => document.getElementById("frame").getAttribute("aria-describedby")),
               /leave-key/, "the screen's description names the key");
  await page.keyboard.down("Control");
  await page.keyboard.press("BracketRight");
  await page.keyboard.up("Control");
  assert.equal(await focus(), "leave-to", "the keyboard is on the page's link");
  // Keys typed now are the page's, not the program's: Tab moves among the page's controls.
  const reads = await page.evaluate(() => StudioPage.state.keyReads);
  await page.keyboard.press("x");
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  assert.equal(await focus(), "frame", "Shift+Tab goes back to the screen");
  await new Promise(resolve => setTimeout(resolve, 200));
  assert.equal(await page.evaluate(() => StudioPage.state.keyReads), reads, "x went nowhere");
  await page.close();
});

test("every page has a description, and no link without an address or a name", async () => {
  for (const path of ["", ...programsWithPages().map(({ program }) => `${program}.html`)]) {
    const page = await openPage(shared.chromium.browser, shared.site.url + path);
    const name = path || "index.html";
    if (path) await waitForKeyRead(page, 1);
    const links = () => page.evaluate(() => [...document.querySelectorAll("a")]
      .filter(link => !link.getAttribute("href") || !link.textContent.trim())
      .map(link => link.outerHTML));
    const description = await page.evaluate(() =>
      document.querySelector("meta[name=description]")?.content ?? "");
    assert.ok(description.length >= 50, `${name}: the description "${description}"`);
    assert.deepEqual(await links(), [], `${name}: empty links`);
    if (path) {
      // The panels a program shows under the screen, each with its link.
      await page.evaluate(() => {
        StudioPage.offerReplay("seed", "7");
        StudioPage.offerPrintout("a report\r\n");
        StudioPage.offerResults("results.csv", "a,b\r\n");
      });
      assert.deepEqual(await links(), [], `${name}: empty links in the panels offered`);
      assert.deepEqual(await page.evaluate(() =>
        ["#replay", "#printout", "#results"].map(panel => document.querySelectorAll(`${panel} a`).length)),
      [1, 1, 1], `${name}: one link a panel, offered twice`);
    }
    await page.close();
  }
});

test("a title spaced out letter by letter is read as its words", async () => {
  const cases = [
    ["  M O V I E   Z A R N O  ", "  MOVIE   ZARNO  "], ["1 - IBM PC, PC-XT", "1 - IBM PC, PC-XT"],
    ["A B", "A B"], ["Do you need instructions(Y/N)?", "Do you need instructions(Y/N)?"],
    ["T H E  E N D", "THE  END"], ["a b c d", "abcd"],
  ];
  const page = await openPage(shared.chromium.browser, `${shared.site.url}zarno.html?seed=7`);
  await waitForKeyRead(page, 1);
  assert.deepEqual(await page.evaluate(texts => texts.map(StudioPage.readableText), cases.map(([from]) => from)),
                   cases.map(([, to]) => to));
  // The game's title screen: the spaced title's row is heard as words, its runs are not.
  const title = await page.evaluate(() => {
    const row = [...document.querySelectorAll("#screen .row")]
      .find(element => /M O V I E/.test(element.textContent));
    return { heard: row.querySelector(".unseen")?.textContent.trim(),
             runsHidden: [...row.children].filter(span => !span.classList.contains("unseen"))
               .every(span => span.getAttribute("aria-hidden") === "true") };
  });
  assert.match(title.heard, /^MOVIE +ZARNO$/);
  assert.ok(title.runsHidden, "the runs as seen are hidden from a screen reader");
  assert.match(await page.evaluate(() => StudioPage.screenRows().find(row => /Z A R N O/.test(row.text))?.text),
               /^ *M O V I E +Z A R N O *$/, "the screen as seen keeps its spacing");
  await page.close();
});

// The colour of the window at a point of a screenshot, as [r, g, b].
async function pixelAt(page, x, y) {
  const picture = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async (png, x, y) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    return [...context.getImageData(x, y, 1, 1).data.slice(0, 3)];
  }, picture, x, y);
}

test("the screen shows its focus ring when the keyboard arrives on it, over its edge", async () => {
  const page = await openPage(shared.chromium.browser, `${shared.site.url}zarno.html?seed=7`);
  await waitForKeyRead(page, 1);
  const edge = await page.evaluate(() => {
    const box = document.getElementById("frame").getBoundingClientRect();
    return { x: Math.round(box.left + 1), y: Math.round(box.top + box.height / 2) };
  });
  const ring = [136, 204, 255];
  const ringShown = () => page.evaluate(() => document.getElementById("frame").matches(":focus-visible"));
  assert.equal(await ringShown(), true, "at the start, where the keys go");
  assert.deepEqual(await pixelAt(page, edge.x, edge.y), ring, "the ring is drawn over the screen's edge");
  await page.keyboard.down("Control");
  await page.keyboard.press("BracketRight");
  await page.keyboard.up("Control");
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  assert.equal(await page.evaluate(() => document.activeElement.id), "frame");
  assert.equal(await ringShown(), true, "the keyboard back on the screen");
  assert.deepEqual(await pixelAt(page, edge.x, edge.y), ring);
  await page.close();
});
