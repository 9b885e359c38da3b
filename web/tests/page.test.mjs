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
    [{ key: "Delete" }, "\0S"],
    // Left to the browser: its keys (reload, address, find, print, save, select, bookmark, full
    // screen, tools, help), copying, pasting, dead keys and what has no PC key.
    ...["r", "l", "f", "p", "s", "a", "d", "c", "v", "R"].map(key => [{ key, ctrlKey: true }, null]),
    ...["F1", "F5", "F10", "F11", "F12"].map(key => [{ key }, null]),
    [{ key: "Enter", ctrlKey: true }, null], [{ key: "Tab", ctrlKey: true }, null],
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

// On the screen, a key of the browser's (reload, address, find, print, save, select all,
// bookmark, full screen, the developer tools) does what the browser does with it: the page does
// not cancel it. The keys the page names under the screen go to the program instead.
test("the screen leaves the browser its keys, and takes those it names", async () => {
  const browserKeys = [
    ...["r", "l", "f", "p", "s", "a", "d", "t", "w"].map(key => ({ key, ctrlKey: true })),
    { key: "R", ctrlKey: true, shiftKey: true }, { key: "I", ctrlKey: true, shiftKey: true },
    ...["F1", "F3", "F5", "F6", "F7", "F11", "F12"].map(key => ({ key })),
    { key: "ArrowLeft", altKey: true },
  ];
  const named = await page.evaluate(() => document.getElementById("screen-keys").textContent);
  assert.match(named, /^The screen takes characters, Enter, Backspace, Escape, Tab, arrows, /);
  assert.match(named, /the browser keeps Ctrl, Alt and F1 to F12\.$/);
  const takenKeys = ["Enter", "Escape", "Tab", "ArrowUp", "Home", "PageDown", "Insert", "Delete"]
    .map(key => ({ key }));
  for (const { key } of takenKeys.slice(1)) {
    const label = { ArrowUp: "arrows", PageDown: "Page Up/Down" }[key] ?? key;
    assert.ok(named.includes(label), `the line names ${key}`);
  }
  // Each as a cancelable key event on the screen, which says whether the page cancelled it.
  const cancelled = inits => page.evaluate(inits => {
    const frame = document.getElementById("frame");
    frame.focus();
    const before = StudioPage.state.keyReads;
    const results = inits.map(init =>
      !frame.dispatchEvent(new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true })));
    StudioPage.dropKeys();
    return { results, reads: StudioPage.state.keyReads - before };
  }, inits);
  assert.deepEqual((await cancelled(browserKeys)).results, browserKeys.map(() => false),
                   "none of the browser's keys is cancelled");
  assert.deepEqual((await cancelled(takenKeys)).results, takenKeys.map(() => true),
                   "the keys the line names are the program's");
});

// What a phone's keyboard does to the typed field, from its resting blank: a letter typed, a
// Backspace, a word composed letter by letter, a word corrected, a line ended.
test("what is typed into the field becomes the programs' keys", async () => {
  const cases = [
    [" ", " a", ["a"]], [" ", "", ["\b"]], [" ", " ", []],
    [" h", " he", ["e"]], [" teh", " the", ["\b", "\b", "h", "e"]],
    [" ", " ok\n", ["o", "k", "\r"]], [" ", " é", ["é"]], [" ", " \t", []],
  ];
  const keys = await page.evaluate(
    pairs => pairs.map(([before, after]) => StudioPage.keysOfTyping(before, after)), cases);
  assert.deepEqual(keys, cases.map(([, , expected]) => expected));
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
      const lines = document.getElementById("page-keys").getBoundingClientRect().height;
      return { frame: [frame.width, frame.height], row: row.width, columns, lines };
    });
    const [frameWidth, frameHeight] = shown.frame;
    assert.equal(shown.columns, 40);
    assert.ok(Math.abs(frameWidth / frameHeight - 4 / 3) < 0.01, `${width}x${height}: ${shown.frame}`);
    assert.ok(frameWidth <= width && frameHeight <= height, `${width}x${height}: ${shown.frame}`);
    // The line that names the key leaving the screen keeps its room under it.
    assert.ok(shown.lines > 0 && frameHeight + shown.lines <= height,
              `${width}x${height}: the line under the screen, ${shown.lines} px`);
    assert.ok(frameWidth >= 0.95 * width || frameHeight >= 0.95 * (height - shown.lines),
              `${width}x${height}: the screen fills the window one way`);
    assert.ok(Math.abs(shown.row - frameWidth) < 2, `${width}x${height}: 40 columns span the screen`);
  }
});

// Scaled to the window, each row and each run of a colour lands on a fraction of a pixel; a
// background of one colour must still be one colour, with no darker line where two rows or two
// runs meet. The first four rows are drawn as blanks on grey, each cell a run of its own.
test("rows and runs of one background meet without a seam between them", async () => {
  // A phone's width draws a row in less than 12 pixels of the window, a big window in 28.
  for (const [width, height] of [[960, 720], [390, 844]]) {
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await page.evaluate(() => new Promise(resolve => requestAnimationFrame(resolve)));
    await assertNoSeams(`${width}x${height}`);
  }
  await page.setViewport({ width: 960, height: 720 });
});

async function assertNoSeams(viewport) {
  const kept = await page.evaluate(() => {
    const rows = [...document.querySelectorAll("#screen .row")].slice(0, 4);
    const before = rows.map(row => row.innerHTML);
    const cells = [];
    for (let col = 0; col < 40; ++col) cells.push(32, col % 2 ? 1 : 4, 7, 0);
    for (let row = 1; row <= 4; ++row) StudioPage.drawRow(row, 40, cells);
    document.activeElement.blur();  // the focus ring, drawn over the screen's edge, aside
    return before;
  });
  const picture = await page.screenshot({ encoding: "base64" });
  const greys = await page.evaluate(async png => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const frame = document.getElementById("frame").getBoundingClientRect();
    const rowHeight = frame.height / 25;
    const values = data => [...data].filter((_, i) => i % 4 !== 3);
    const x = Math.round(frame.left + 4);
    const top = Math.ceil(frame.top + 1), bottom = Math.floor(frame.top + 4 * rowHeight - 1);
    const down = context.getImageData(x, top, 1, bottom - top).data;
    const y = Math.round(frame.top + 1.5 * rowHeight);
    const left = Math.ceil(frame.left + 1), right = Math.floor(frame.right - 1);
    const across = context.getImageData(left, y, right - left, 1).data;
    return { down: values(down), across: values(across) };
  }, picture);
  await page.evaluate(before => {
    const rows = document.querySelectorAll("#screen .row");
    before.forEach((html, i) => { rows[i].innerHTML = html; });
    document.getElementById("frame").focus();
  }, kept);
  // A step of one or two in the blending cannot be seen; the seams were 10 to 40 darker.
  for (const [way, line] of Object.entries(greys)) {
    assert.ok(line.every(value => Math.abs(value - 170) <= 2),
              `${viewport}: greys ${way} the first rows: ${[...new Set(line)].join(" ")}`);
  }
}

// The cursor takes the colour of the character in its cell, as the PC's did: a fixed grey would
// vanish on the survey's grey pages.
test("the cursor is drawn in the foreground colour of its cell", async () => {
  const colours = await page.evaluate(() => {
    const row = document.querySelectorAll("#screen .row")[4];
    const before = { html: row.innerHTML, cursor: StudioPage.frameShown().cursor };
    const cursor = document.querySelector("#screen .cursor");
    const drawn = foreground => {
      const cells = [];
      for (let col = 0; col < 40; ++col) cells.push(32, foreground, 7, 0);
      StudioPage.drawRow(5, 40, cells);
    };
    const seen = [];
    drawn(1);
    StudioPage.placeCursor(5, 3, true);
    seen.push(getComputedStyle(cursor).backgroundColor);
    drawn(4);  // a row drawn again under the cursor, as when a typed letter is echoed
    seen.push(getComputedStyle(cursor).backgroundColor);
    row.innerHTML = before.html;
    if (before.cursor) StudioPage.placeCursor(before.cursor[0], before.cursor[1], true);
    else StudioPage.placeCursor(1, 1, false);
    return seen;
  });
  assert.deepEqual(colours, ["rgb(0, 0, 170)", "rgb(170, 0, 0)"]);
});
