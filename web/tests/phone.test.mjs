// The pages on a phone or tablet, in every landscape size from a small phone's up and in
// portrait: the screen takes the whole height beside the keys in landscape, no key's label
// overflows it, a way back to the start stands among the keys, and a screen of 80 columns asks
// for landscape in portrait and draws its letters at least 10 pixels tall in landscape, also
// where the site is served by plain http and says so.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openPage, phoneViewport, serveSite, startBrowser, waitForKeyRead } from "./browser.mjs";
import { programsWithPages } from "./program_table.mjs";

let site, browser, named;

before(async () => {
  site = await serveSite();
  browser = await startBrowser({ coarsePointer: true });
  // A phone on a home network: plain http by a name, which the browser maps to 127.0.0.1.
  named = await startBrowser({ coarsePointer: true, hostName: "studio.test" });
});
after(async () => {
  await browser?.close();
  await named?.close();
  await site?.close();
});

// Each program's page in turn, at its first prompt (one page at a time: a page behind another
// gets no frames).
async function forEachPage(check, { from = browser, url = site.url } = {}) {
  for (const { program } of programsWithPages()) {
    const page = await openPage(from.browser, `${url}${program}.html`);
    await page.setViewport(phoneViewport(390, 844));
    await waitForKeyRead(page, 1);
    await check(program, page);
    assert.deepEqual(page.errors, [], program);
    await page.close();
  }
}

// What a person sees of the page at this size, once it has fitted itself.
async function layoutAt(page, width, height) {
  await page.setViewport(phoneViewport(width, height));
  return page.evaluate(async () => {
    for (let i = 0; i < 3; ++i) await new Promise(resolve => requestAnimationFrame(resolve));
    const box = element => element.getBoundingClientRect();
    const shown = element => element.getClientRects().length > 0 &&
      box(element).bottom <= innerHeight + 0.5 && box(element).right <= innerWidth + 0.5;
    const frame = box(document.getElementById("frame"));
    const screen = document.getElementById("screen");
    const scaleY = new DOMMatrix(getComputedStyle(screen).transform).d;
    return {
      window: [innerWidth, innerHeight],
      frame: { left: frame.left, top: frame.top, width: frame.width, height: frame.height },
      columns: StudioPage.frameShown().columns,
      letterHeight: parseFloat(getComputedStyle(screen).fontSize) * scaleY,
      overflowing: [...document.querySelectorAll("#touch-keys button")]
        .filter(button => button.scrollWidth > button.clientWidth ||
                          button.scrollHeight > button.clientHeight || !shown(button))
        .map(button => `${button.textContent}: ${button.scrollWidth}/${button.clientWidth} px`),
      keysBeside: [...document.querySelectorAll("#touch-keys button")]
        .every(button => box(button).left >= frame.right - 0.5),
      wayBack: [...document.querySelectorAll("a[href='index.html']")].some(shown),
      turnNotice: shown(document.getElementById("turn-notice")),
      insecureNotice: (notice => notice && shown(notice) &&
        (box(notice).left >= frame.right - 0.5 ? "beside" : "above"))(document.getElementById("insecure-site")),
    };
  });
}

const landscapes = [[640, 360], [667, 375], [740, 360], [844, 390], [915, 412], [1024, 768],
                    [1180, 820], [1366, 1024]];

test("in landscape the screen takes the whole height, the keys beside it, none overflowing", async () => {
  await forEachPage(async (program, page) => {
    for (const [width, height] of landscapes) {
      const at = `${program} at ${width}x${height}`;
      const shown = await layoutAt(page, width, height);
      assert.ok(Math.abs(shown.frame.height - height) < 1 && Math.abs(shown.frame.top) < 1,
                `${at}: the screen is ${shown.frame.height} px tall`);
      assert.ok(shown.frame.width <= height * 4 / 3 + 1, `${at}: no wider than 4:3`);
      assert.ok(shown.keysBeside, `${at}: the keys stand beside the screen`);
      assert.deepEqual(shown.overflowing, [], `${at}: every key shown whole`);
      assert.ok(shown.wayBack, `${at}: a way back to the start is shown`);
      if (shown.columns > 40)
        assert.ok(shown.letterHeight >= 10, `${at}: letters ${shown.letterHeight.toFixed(1)} px tall`);
      assert.equal(shown.turnNotice, false, `${at}: no notice to turn`);
    }
  });
});

test("served by plain http, the notice stands beside the screen in landscape and takes none of its height", async () => {
  await forEachPage(async (program, page) => {
    for (const [width, height] of landscapes) {
      const at = `${program} at ${width}x${height}`;
      const shown = await layoutAt(page, width, height);
      assert.equal(shown.insecureNotice, "beside", `${at}: the notice, at the top of the keys`);
      assert.ok(Math.abs(shown.frame.height - height) < 1, `${at}: the screen is ${shown.frame.height} px tall`);
      assert.deepEqual(shown.overflowing, [], `${at}: every key shown whole`);
      assert.ok(shown.wayBack, `${at}: a way back to the start is shown`);
      if (shown.columns > 40)
        assert.ok(shown.letterHeight >= 10, `${at}: letters ${shown.letterHeight.toFixed(1)} px tall`);
    }
    const upright = await layoutAt(page, 390, 844);
    assert.equal(upright.insecureNotice, "above", `${program} in portrait: the notice above the screen`);
    assert.ok(upright.wayBack, `${program} in portrait: a way back to the start is shown`);
  }, { from: named, url: `http://studio.test:${site.port}/` });
});

test("in portrait the screen takes the width, with a way back, and 80 columns ask for landscape", async () => {
  const widths = new Set();
  await forEachPage(async (program, page) => {
    for (const [width, height] of [[360, 740], [390, 844], [768, 1024]]) {
      const at = `${program} at ${width}x${height}`;
      const shown = await layoutAt(page, width, height);
      assert.ok(Math.abs(shown.frame.width - width) < 1, `${at}: the screen is ${shown.frame.width} px wide`);
      assert.deepEqual(shown.overflowing, [], `${at}: every key shown whole`);
      assert.ok(shown.wayBack, `${at}: a way back to the start is shown`);
      assert.equal(shown.turnNotice, shown.columns > 40,
                   `${at}: ${shown.columns} columns, the notice to turn ${shown.turnNotice ? "shown" : "not shown"}`);
      widths.add(shown.columns);
    }
  });
  assert.deepEqual([...widths].sort(), [40, 80], "a screen of each width was seen");
});
