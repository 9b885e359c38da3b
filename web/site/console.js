// The page's side of the console: 25 rows of real text, the keyboard, the timers and the
// folder kept in IndexedDB. The program (program.js, built from the C++ sources) calls in
// through the functions of StudioPage; nothing here knows which program runs.
"use strict";

const StudioPage = (() => {
  const rowCount = 25;
  const handoverKey = "studio-disk-handover";
  // The PC's text colours, 0-15.
  const palette = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
                   "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff",
                   "#ffff55", "#ffffff"];
  // Keys without a character arrive as the PC's pair: a zero byte and the scan code.
  const namedKeys = {
    Enter: "\r", Backspace: "\b", Escape: "\x1b", Tab: "\t",
    ArrowUp: "\0H", ArrowDown: "\0P", ArrowLeft: "\0K", ArrowRight: "\0M",
    Home: "\0G", End: "\0O", PageUp: "\0I", PageDown: "\0Q", Insert: "\0R", Delete: "\0S",
    F1: "\0;", F2: "\0<", F3: "\0=", F4: "\0>", F5: "\0?", F6: "\0@", F7: "\0A", F8: "\0B",
    F9: "\0C", F10: "\0D", F11: "\0\x85", F12: "\0\x86",
  };

  // What a test or a curious reader can see of the program's state.
  const state = {
    keyReads: 0,        // waits for a key so far
    waitingForKey: false,
    ended: false,
    status: null,
    message: "",
    printout: null,     // the text of the last print job
    exposures: [],      // exact waits: nominal and shown milliseconds
  };

  let screen, frame, cursor, rows = [];
  const foregrounds = [];  // per row, the foreground colour of each cell, for the cursor
  let width = 80;
  const keys = [];
  let keyWaiter = null;
  let keptFolder = null;

  function build() {
    frame = document.getElementById("frame");
    screen = document.getElementById("screen");
    for (let i = 0; i < rowCount; ++i) {
      const row = document.createElement("div");
      row.className = "row";
      screen.appendChild(row);
      rows.push(row);
    }
    cursor = document.createElement("div");
    cursor.className = "cursor";
    cursor.hidden = true;
    screen.appendChild(cursor);
    window.addEventListener("resize", fit);
    document.addEventListener("keydown", onKey);
    fit();
  }

  // The screen keeps the PC's 4:3 shape and fills the window; 40 columns are drawn twice as
  // wide, as the PC showed them.
  function fit() {
    if (!screen) return;
    screen.style.transform = "none";
    const naturalWidth = screen.offsetWidth, naturalHeight = screen.offsetHeight;
    const room = { width: window.innerWidth * 0.96, height: window.innerHeight * 0.96 };
    const shownWidth = Math.min(room.width, room.height * 4 / 3);
    const shownHeight = shownWidth * 3 / 4;
    frame.style.width = shownWidth + "px";
    frame.style.height = shownHeight + "px";
    screen.style.transform =
      `scale(${shownWidth / naturalWidth}, ${shownHeight / naturalHeight})`;
  }

  // cells: four numbers a cell (the character as Unicode, foreground, background, blinking);
  // one span per run of cells that look alike.
  function drawRow(row, columns, cells) {
    const element = rows[row - 1];
    const runs = [];
    for (let col = 0; col < columns; ++col) {
      const at = 4 * col;
      const look = `f${cells[at + 1]} b${cells[at + 2]}${cells[at + 3] ? " blink" : ""}`;
      const ch = String.fromCharCode(cells[at]);
      if (runs.length && runs[runs.length - 1].look === look) runs[runs.length - 1].text += ch;
      else runs.push({ look, text: ch });
    }
    element.replaceChildren(...runs.map(run => {
      const span = document.createElement("span");
      span.className = run.look;
      span.textContent = run.text;
      return span;
    }));
    foregrounds[row - 1] = Array.from({ length: columns }, (_, col) => cells[4 * col + 1]);
    if (Number(cursor.dataset.row) === row) colourCursor();
  }

  // The cursor is drawn in the colour of the character in its cell, as the PC drew it, so that
  // it shows on a grey page as on a black one.
  function colourCursor() {
    const foreground = foregrounds[Number(cursor.dataset.row) - 1]?.[Number(cursor.dataset.col) - 1];
    cursor.style.backgroundColor = palette[foreground ?? 7];
  }

  function setFrame(columns, border) {
    width = columns;
    screen.style.width = columns + "ch";
    document.body.style.backgroundColor = palette[border & 15];
    fit();
  }

  function placeCursor(row, col, visible) {
    cursor.hidden = !visible;
    cursor.dataset.row = row;
    cursor.dataset.col = col;
    cursor.style.left = (col - 1) + "ch";
    cursor.style.top = `calc(${row - 1} * var(--row-height))`;
    colourCursor();
  }

  function keyOf(event) {
    if (event.metaKey || event.altKey) return null;
    if (event.key === "Tab" && event.shiftKey) return "\0\x0f";
    if (event.key in namedKeys) return event.ctrlKey ? null : namedKeys[event.key];
    if (event.key.length !== 1) return null;
    const code = event.key.charCodeAt(0);
    if (event.ctrlKey) {
      // Ctrl with a letter is its control character; Ctrl-C and Ctrl-V stay the browser's.
      const upper = event.key.toUpperCase().charCodeAt(0);
      if (upper < 65 || upper > 90 || "CV".includes(event.key.toUpperCase())) return null;
      return String.fromCharCode(upper - 64);
    }
    // A letter beyond ASCII goes to the program, which takes the PC's letter for it.
    return code >= 0x20 && code !== 0x7f ? event.key : null;
  }

  function onKey(event) {
    if (state.ended) return;
    const key = keyOf(event);
    if (key === null) return;
    event.preventDefault();
    keys.push(key);
    if (keyWaiter) keyWaiter();
  }

  // Copies the next key into bytes: its length, or 0 when none is waiting. A PC pair or an
  // ASCII character goes as its bytes; a character beyond ASCII as UTF-8, with the length
  // negative.
  const utf8 = new TextEncoder();
  function takeKey(bytes) {
    if (!keys.length) return 0;
    const key = keys.shift();
    if (key[0] !== "\0" && key.charCodeAt(0) > 0x7f) {
      const encoded = utf8.encode(key).subarray(0, bytes.length);
      bytes.set(encoded);
      return -encoded.length;
    }
    const length = Math.min(key.length, bytes.length);
    for (let i = 0; i < length; ++i) bytes[i] = key.charCodeAt(i) & 0xff;
    return length;
  }

  function dropKeys() { keys.length = 0; }
  function countKeyRead() { ++state.keyReads; }

  // Resolves when a key arrives, or after timeout milliseconds (never, when negative).
  function keyArrival(timeout) {
    if (keys.length) return Promise.resolve();
    return new Promise(resolve => {
      let timer = null;
      state.waitingForKey = timeout < 0;
      keyWaiter = () => {
        keyWaiter = null;
        state.waitingForKey = false;
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      if (timeout >= 0) timer = setTimeout(keyWaiter, timeout);
    });
  }

  const nextFrame = () => new Promise(resolve => requestAnimationFrame(resolve));

  // An ordinary wait sleeps to its deadline. An exact one (a flashed phrase) is counted from
  // the frame that shows the phrase, and ends on the first frame at or after its deadline, so
  // that what follows replaces the phrase in that very frame.
  async function sleepUntil(deadline, exact) {
    const asked = performance.now();
    if (!exact || document.hidden) {
      await new Promise(resolve => setTimeout(resolve, Math.max(0, deadline - asked)));
      return;
    }
    const nominal = deadline - asked;
    const shown = await nextFrame();
    const due = shown + nominal;
    // Sleep to two frames before, then frame by frame. A frame's time is when it began, a
    // little before its callbacks run, so a frame counts from a millisecond early.
    const early = due - performance.now() - 34;
    if (early > 0) await new Promise(resolve => setTimeout(resolve, early));
    let now = await nextFrame();
    while (now < due - 1) now = await nextFrame();
    state.exposures.push({ nominal, shown: now - shown });
  }

  // ---- files that last: the program's folder in IndexedDB
  function sync(populate) {
    return new Promise(resolve => FS.syncfs(populate, error => resolve(!error)));
  }

  async function mountKeptFolder(path) {
    try {
      FS.mount(IDBFS, {}, path);
    } catch (error) {
      console.warn("this browser keeps no files for the page:", error);
      return 0;
    }
    if (!(await sync(true))) {
      console.warn("this browser keeps no files for the page");
      FS.unmount(path);
      return 0;
    }
    keptFolder = path;
    return 1;
  }

  async function writeBack() {
    if (keptFolder !== null && !(await sync(false)))
      console.warn("the files of this page could not be kept");
  }

  // ---- program start and end
  function textForProgram(text) {
    if (text === null || text === undefined) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
  }

  function takeHandover() {
    const text = sessionStorage.getItem(handoverKey);
    sessionStorage.removeItem(handoverKey);
    return text;
  }

  function moveTo(program, handover) {
    state.ended = true;
    sessionStorage.setItem(handoverKey, handover);
    location.assign(program + ".html" + location.search);
  }

  function showEnd(status, message) {
    state.ended = true;
    state.status = status;
    state.message = message;
    if (message) console.error(message);
    const closing = document.getElementById("closing");
    closing.querySelector(".reason").textContent =
      message ? `The program stopped: ${message}` : "The program has ended.";
    // A file kept in the browser that makes the program fail (a damaged score file) would fail
    // every visit, and there is no folder to move it out of: offer to forget it.
    closing.querySelector(".forget").hidden = !(status !== 0 && keptFolder !== null);
    frame.hidden = true;
    closing.hidden = false;
    document.body.style.backgroundColor = "";
  }

  // ---- the printer: the job as a file to save, and as the page's printout
  function offerPrintout(text) {
    state.printout = text;
    const panel = document.getElementById("printout");
    const link = panel.querySelector("a");
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    document.getElementById("printed").textContent = text;
    panel.hidden = false;
    document.body.classList.add("has-printout");
  }

  function printPage() { window.print(); }

  // IDBFS keeps a folder in a database named after its path.
  function forgetKeptFiles() {
    const request = indexedDB.deleteDatabase(keptFolder);
    request.onsuccess = request.onerror = request.onblocked = () => location.reload();
  }

  // What the page shows, row by row, for tests: the text, and each cell's look as
  // foreground, background and blinking in hexadecimal.
  function screenRows() {
    return rows.map(row => {
      let text = "", looks = "";
      for (const span of row.children) {
        const [f, b] = span.className.split(" ");
        const look = Number(f.slice(1)).toString(16) + Number(b.slice(1)).toString(16) +
                     (span.classList.contains("blink") ? "1" : "0");
        text += span.textContent;
        looks += look.repeat(span.textContent.length);
      }
      return { text, looks };
    });
  }

  // The frame as the page draws it, for tests: the columns, the border's colour number (read
  // back from the page's background) and the cursor.
  function frameShown() {
    const rgb = getComputedStyle(document.body).backgroundColor.match(/\d+/g).map(Number);
    const border = palette.findIndex(colour =>
      [1, 3, 5].every((at, i) => parseInt(colour.slice(at, at + 2), 16) === rgb[i]));
    return {
      columns: parseInt(screen.style.width, 10), border,
      cursor: cursor.hidden ? null : [Number(cursor.dataset.row), Number(cursor.dataset.col)],
    };
  }

  // A program that never starts (its .wasm refused, as for a page opened as file://) is told
  // on the page rather than leaving it blank.
  function failToStart(reason) {
    if (!state.ended) showEnd(1, `the program could not be loaded (${reason})`);
  }
  window.addEventListener("unhandledrejection", event => {
    if (state.keyReads === 0) failToStart(event.reason);
  });

  // The script stands after the screen's elements in the page.
  build();

  return {
    state, drawRow, setFrame, placeCursor, takeKey, dropKeys, countKeyRead, keyArrival,
    sleepUntil, mountKeptFolder, writeBack, textForProgram, takeHandover, moveTo, showEnd,
    offerPrintout, printPage, forgetKeptFiles, screenRows, frameShown, failToStart, keyOf,
  };
})();

// Emscripten's settings for the program's script, which follows this one.
var Module = { onAbort: what => StudioPage.failToStart(what) };
