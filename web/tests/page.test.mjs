// The page's own side of the console: keyboard events as the programs' keys, and the screen's
// shape in windows of any size.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openPage, serveSite, startBrowser, waitForKeyRead } from "./browser.mjs";

let site, chromium, page;

before(async () => {
  site = await serveSite();
  chromium = await startBrowser();
  page = await openPage(chromium.browser, `${site.url}zarno.html?seed=7`);
  await waitForKeyRead(page, 1);
});
after(async () => {
  await chromium?.close();
  await site?.close();
});

test("keyboard events become the keys the programs compare", async () => {
  const cases = [
    [{ key: "a" }, "a"], [{ key: "Z", shiftKey: true }, "Z"], [{ key: " " }, " "],
    [{ key: "Enter" }, "\r"], [{ key: "Backspace" }, "\b"], [{ key: "Escape" }, "\x1b"],
    [{ key: "Tab" }, "\t"], [{ key: "Tab", shiftKey: true }, "\0\x0f"],
    [{ key: "ArrowUp" }, "\0H"], [{ key: "ArrowDown" }, "\0P"], [{ key: "ArrowLeft" }, "\0K"],
    [{ key: "ArrowRight" }, "\0M"], [{ key: "Home" }, "\0G"], [{ key: "End" }, "\0O"],
    [{ key: "PageUp" }, "\0I"], [{ key: "PageDown" }, "\0Q"], [{ key: "Insert" }, "\0R"],
    [{ key: "Delete" }, "\0S"], [{ key: "F1" }, "\0;"], [{ key: "F10" }, "\0D"],
    [{ key: "F12" }, "\0\x86"], [{ key: "a", ctrlKey: true }, "\x01"],
    // Left to the browser: copying, pasting, shortcuts, dead keys and what has no PC key.
    [{ key: "c", ctrlKey: true }, null], [{ key: "v", ctrlKey: true }, null],
    [{ key: "r", metaKey: true }, null], [{ key: "x", altKey: true }, null],
    [{ key: "Shift", shiftKey: true }, null], [{ key: "Dead" }, null],
    // A letter beyond ASCII goes to the program as it is (the program takes the PC's letter).
    [{ key: "é" }, "é"], [{ key: "ß" }, "ß"],
  ];
  const keys = await page.evaluate(
    inits => inits.map(init => StudioPage.keyOf(new KeyboardEvent("keydown", init))),
    cases.map(([init]) => init));
  assert.deepEqual(keys, cases.map(([, key]) => key));
});

test("the screen keeps its 4:3 shape, fills the window, and 40 columns are drawn wide", async () => {
  for (const [width, height] of [[1200, 700], [640, 900], [400, 300]]) {
    await page.setViewport({ width, height });
    const shown = await page.evaluate(async () => {
      // The window's resize event is handled before the next frames.
      for (let i = 0; i < 3; ++i) await new Promise(resolve => requestAnimationFrame(resolve));
      const frame = document.getElementById("frame").getBoundingClientRect();
      const row = document.querySelector("#screen .row").getBoundingClientRect();
      const columns = StudioPage.frameShown().columns;
      return { frame: [frame.width, frame.height], row: row.width, columns };
    });
    const [frameWidth, frameHeight] = shown.frame;
    assert.equal(shown.columns, 40);
    assert.ok(Math.abs(frameWidth / frameHeight - 4 / 3) < 0.01, `${width}x${height}: ${shown.frame}`);
    assert.ok(frameWidth <= width && frameHeight <= height, `${width}x${height}: ${shown.frame}`);
    assert.ok(frameWidth >= 0.95 * width || frameHeight >= 0.95 * height,
              `${width}x${height}: the screen fills the window one way`);
    assert.ok(Math.abs(shown.row - frameWidth) < 2, `${width}x${height}: 40 columns span the screen`);
  }
});
