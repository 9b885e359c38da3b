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
  // The keys without a character that the screen takes from the keyboard, as the PC's pair (a
  // zero byte and the scan code), and their names in the line under the screen. The programs
  // read characters, Enter and Backspace, and at their "any key" prompts any key: these are the
  // ones with no use of the browser's on this page. Every key with Ctrl, Alt or Meta, and the
  // function keys (reload, full screen, the developer tools...), stay the browser's.
  const screenKeys = [
    ["Enter", "\r", "Enter"], ["Backspace", "\b", "Backspace"], ["Escape", "\x1b", "Escape"],
    ["Tab", "\t", "Tab"], ["ArrowUp", "\0H", "arrows"], ["ArrowDown", "\0P"],
    ["ArrowLeft", "\0K"], ["ArrowRight", "\0M"], ["Home", "\0G", "Home"], ["End", "\0O", "End"],
    ["PageUp", "\0I", "Page Up/Down"], ["PageDown", "\0Q"], ["Insert", "\0R", "Insert"],
    ["Delete", "\0S", "Delete"],
  ];
  const namedKeys = Object.fromEntries(screenKeys.map(([name, bytes]) => [name, bytes]));
  // The on-screen keys of a touch device add the function keys that a phone's keyboard lacks.
  const buttonKeys = {
    ...namedKeys, F1: "\0;", F2: "\0<", F3: "\0=", F4: "\0>", F5: "\0?", F6: "\0@", F7: "\0A",
    F8: "\0B", F9: "\0C", F10: "\0D",
  };
  const screenKeysText = () => "The screen takes characters, " +
    screenKeys.filter(key => key[2]).map(key => key[2]).join(", ") +
    "; the browser keeps Ctrl, Alt and F1 to F12.";

  // What a test or a curious reader can see of the program's state.
  const state = {
    keyReads: 0,        // waits for a key so far
    waitingForKey: false,
    ended: false,
    status: null,
    message: "",
    printout: null,     // the text of the last print job
    results: null,      // the survey session's results offered to save: { name, text }
    exposures: [],      // exact waits: nominal and shown milliseconds
  };

  let screen, frame, cursor, rows = [];
  // Per row, the foreground and background colour of each cell, for the cursor.
  const foregrounds = [], backgrounds = [];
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
    buildTouchInput();
    document.getElementById("screen-keys").textContent = screenKeysText();
    buildSpokenRows();
    buildColourChoice();
    refitWithPageLines();
    window.addEventListener("resize", fit);
    document.addEventListener("keydown", onKey);
    fit();
    // The keys go to the program from the start, and the ring shows where they go.
    frame.focus({ preventScroll: true, focusVisible: true });
  }

  // The screen keeps the PC's 4:3 shape and fills the window; 40 columns are drawn twice as
  // wide, as the PC showed them. On a touch device the on-screen keys stand under the screen in
  // portrait, where the screen takes the whole width, and beside it in landscape, where the
  // screen takes the whole height and the keys the rest of the width, at least a column wide
  // enough for them: there a window nearer a square than 4:3 draws the screen a little narrower.
  const narrowestKeyColumn = 160;
  function fit() {
    if (!screen) return;
    screen.style.transform = "none";
    const naturalWidth = screen.offsetWidth, naturalHeight = screen.offsetHeight;
    // The window is measured without the screen drawn at its last size, which on a phone that
    // turned would keep the page as wide (or tall) as before.
    frame.style.width = frame.style.height = "0px";
    touchPanel.style.width = touchPanel.style.height = "";
    const touch = !touchPanel.hidden;
    const beside = touch && window.innerWidth - narrowestKeyColumn >= window.innerHeight;
    document.body.classList.toggle("keys-beside", beside);
    placeInsecureNotice(beside);
    turnNotice.hidden = !(touch && !beside && width > 40);
    let shownWidth, shownHeight;
    if (beside) {
      shownHeight = window.innerHeight - linesUnderScreen();
      const keyColumn = Math.max(narrowestKeyColumn, window.innerWidth - shownHeight * 4 / 3);
      touchPanel.style.width = keyColumn + "px";
      touchPanel.style.height = shownHeight + "px";  // as tall as the screen, never taller
      shownWidth = window.innerWidth - keyColumn;
    } else {
      const keys = touch ? touchPanel.getBoundingClientRect() : { height: 0 };
      const share = touch ? 1 : 0.96;
      const room = { width: window.innerWidth * share,
                     height: (window.innerHeight - linesUnderScreen()) * share - keys.height };
      shownWidth = Math.min(room.width, room.height * 4 / 3);
      shownHeight = shownWidth * 3 / 4;
    }
    frame.style.width = shownWidth + "px";
    frame.style.height = shownHeight + "px";
    const scale = { x: shownWidth / naturalWidth, y: shownHeight / naturalHeight };
    screen.style.transform = `scale(${scale.x}, ${scale.y})`;
    // Each run of a colour reaches at least one pixel of the window under the next (see
    // console.css), however small the screen is drawn.
    screen.style.setProperty("--bleed-x", Math.ceil(1 / scale.x) + "px");
    screen.style.setProperty("--bleed-y", Math.ceil(1 / scale.y) + "px");
  }

  // The notice of a site served by plain http stands above the screen, but at the top of the
  // keys' column when they stand beside it, so that the screen keeps the whole height there.
  function placeInsecureNotice(beside) {
    const notice = document.getElementById("insecure-site");
    const home = beside ? touchPanel : document.body;
    if (notice && notice.parentElement !== home) home.prepend(notice);
  }

  // The page's own lines keep their room: the notice of a site served by plain http above the
  // screen (unless it stands among the keys), and under it the keys the screen takes and the one
  // that leaves it, and the panels the programs show (the printout, a replay's link, the
  // survey's results). The screen is fitted again whenever one of them comes, goes or changes
  // its size. On a touch device the key line is not shown, and the way back stands among the keys.
  const pageLines = () =>
    document.querySelectorAll("#insecure-site, #page-keys, #replay, #printout, #results");
  function linesUnderScreen() {
    return [...pageLines()].filter(line => !touchPanel.contains(line))
      .reduce((sum, line) => sum + line.getBoundingClientRect().height, 0);
  }
  function refitWithPageLines() {
    const watcher = new ResizeObserver(fit);
    for (const line of pageLines()) watcher.observe(line);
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
    const spans = runs.map(run => {
      const span = document.createElement("span");
      span.className = run.look;
      // A blinking run's text blinks in an element of its own, over the run's background.
      if (run.look.endsWith("blink")) span.append(document.createElement("span"));
      (span.firstChild ?? span).textContent = run.text;
      return span;
    });
    const text = runs.map(run => run.text).join("");
    const readable = readableText(text);
    if (readable !== text) {
      // A screen reader reads the row's words, the runs stay what is seen.
      for (const span of spans) span.setAttribute("aria-hidden", "true");
      const words = document.createElement("span");
      words.className = "unseen";
      words.textContent = readable;
      spans.push(words);
    }
    element.replaceChildren(...spans);
    noteRowForSpeech(row, readable);
    foregrounds[row - 1] = Array.from({ length: columns }, (_, col) => cells[4 * col + 1]);
    backgrounds[row - 1] = Array.from({ length: columns }, (_, col) => cells[4 * col + 2]);
    if (Number(cursor.dataset.row) === row) colourCursor();
  }

  // A title spaced out letter by letter ("M O V I E") is a word to a reader who hears it.
  const readableText = text =>
    text.replace(/(?<![^ ])[A-Za-z0-9](?: [A-Za-z0-9]){2,}(?![^ ])/g, word => word.replace(/ /g, ""));

  // The cursor is drawn in the colour of the character in its cell, as the PC drew it, so that
  // it shows on a grey page as on a black one.
  function colourCursor() {
    const foreground = foregrounds[Number(cursor.dataset.row) - 1]?.[Number(cursor.dataset.col) - 1];
    const background = backgrounds[Number(cursor.dataset.row) - 1]?.[Number(cursor.dataset.col) - 1];
    cursor.style.backgroundColor = palette[shownForeground(foreground ?? 7, background ?? 0)];
  }

  // ---- the colours: the PC's by default; in the high-contrast choice (kept per browser, see
  // site.js) a foreground that stands below 4.5:1 on its background is drawn in its bright or
  // dim twin, or else in white or black, whichever reads on that background. The programs and
  // the tests keep seeing the PC's colours: only the drawing changes.
  const minimumContrast = 4.5;
  const luminance = colour => {
    const [r, g, b] = [1, 3, 5].map(at => parseInt(colour.slice(at, at + 2), 16) / 255)
      .map(c => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  function legibleForeground(foreground, background) {
    const candidates = [foreground, foreground ^ 8, 15, 0];
    return candidates.find(c => contrast(palette[c], palette[background]) >= minimumContrast) ??
           candidates.reduce((best, c) => contrast(palette[c], palette[background]) >
                                          contrast(palette[best], palette[background]) ? c : best);
  }
  const shownForeground = (foreground, background) =>
    StudioSite.highContrast() ? legibleForeground(foreground, background) : foreground;

  function buildColourChoice() {
    const rules = [];
    for (let foreground = 0; foreground < 16; ++foreground) {
      for (let background = 0; background < 8; ++background) {
        const shown = legibleForeground(foreground, background);
        if (shown !== foreground)
          rules.push(`.high-contrast .f${foreground}.b${background} { color: ${palette[shown]}; }`);
      }
    }
    const sheet = document.createElement("style");
    sheet.textContent = rules.join("\n");
    document.head.append(sheet);
    StudioSite.offerColourChoice(document.getElementById("high-contrast"), colourCursor);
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
    // A word being composed (a phone's keyboard) arrives as the typed field's input instead.
    if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return null;
    if (event.key === "Tab" && event.shiftKey) return "\0\x0f";
    if (Object.hasOwn(namedKeys, event.key)) return namedKeys[event.key];
    if (event.key.length !== 1) return null;
    const code = event.key.charCodeAt(0);
    // A letter beyond ASCII goes to the program, which takes the PC's letter for it.
    return code >= 0x20 && code !== 0x7f ? event.key : null;
  }

  function onKey(event) {
    if (state.ended) return;
    if (isLeaveKey(event)) {
      event.preventDefault();
      leaveScreen();
      return;
    }
    if (!keysGoToProgram(event)) return;
    const key = keyOf(event);
    if (key === null) return;
    event.preventDefault();
    queueKey(key);
  }

  // ---- the keyboard's way out of the screen, for a reader who has no mouse: Ctrl+], which the
  // page names under the screen and in the screen's description (the key that leaves a remote
  // terminal's session too), moves the focus to the page's own link; Tab and Shift+Tab go on
  // from there, back to the screen among the rest.
  function isLeaveKey(event) {
    return event.ctrlKey && !event.altKey && !event.metaKey &&
           (event.key === "]" || event.code === "BracketRight");
  }

  // With the screen gone, its key goes too, and the keyboard is on the closing screen's link.
  function leaveEndedScreen(closing) {
    document.getElementById("page-keys").hidden = true;
    if (frame.contains(document.activeElement)) closing.querySelector("a").focus();
  }

  function leaveScreen() {
    const link = document.getElementById("leave-to");
    if (link && link.getClientRects().length) link.focus();
    else document.activeElement?.blur();
  }

  // Keys typed on the screen (or with nothing focused, or into the typed field) are the
  // program's; on the page's links and buttons they are the browser's.
  function keysGoToProgram(event) {
    const target = event.target;
    return target === document || target === document.body ||
           target === document.documentElement || frame.contains(target) || target === typedField;
  }

  // ---- what a screen reader hears: after each change of the screen, the rows whose text
  // changed, top to bottom, their runs of blanks cut to one, in a live region of their own (the
  // rows themselves are not live: a redrawn row would be read again whole, blanks and all).
  let spoken;
  const spokenText = [];         // per row, its text as last spoken
  const rowsToSpeak = new Set();
  function buildSpokenRows() { spoken = document.getElementById("spoken"); }

  function noteRowForSpeech(row, text) {
    const words = text.replace(/\s+/g, " ").trim();
    if (words === (spokenText[row] ?? "")) return;
    spokenText[row] = words;
    if (!words) return;
    if (!rowsToSpeak.size) queueMicrotask(speakChangedRows);  // once the whole change is drawn
    rowsToSpeak.add(row);
  }

  function speakChangedRows() {
    const lines = [...rowsToSpeak].sort((a, b) => a - b).map(row => {
      const line = document.createElement("p");
      line.textContent = spokenText[row];
      return line;
    });
    rowsToSpeak.clear();
    if (spoken) spoken.replaceChildren(...lines);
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
  // The service worker's first fill takes from the browser's cache what the page has loaded
  // (site.js): it is registered once the program waits for its first key, its WebAssembly in.
  function countKeyRead() {
    if (++state.keyReads === 1 && !unserved) StudioSite.keepForOffline();
  }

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

  // The display's frame period, from the gaps between frames that followed each other: the
  // median of the latest, so that one late frame does not move it.
  const frameGaps = [];
  function noteFrameGap(gap) {
    if (!(gap > 0 && gap < 100)) return;
    frameGaps.push(gap);
    if (frameGaps.length > 15) frameGaps.shift();
  }
  function framePeriod() {
    if (!frameGaps.length) return 1000 / 60;
    const sorted = [...frameGaps].sort((a, b) => a - b);
    return sorted[sorted.length >> 1];
  }

  // An ordinary wait sleeps to its deadline; it resolves to -1. An exact one (a flashed phrase)
  // is counted from the frame that first shows the phrase, and ends on the frame whose time lies
  // nearest its deadline, so that what follows replaces the phrase in that very frame: no phrase
  // is shown more than half a frame too long or too short. It resolves to the milliseconds the
  // phrase was shown, from that first frame to the frame that replaced it.
  async function sleepUntil(deadline, exact) {
    const asked = performance.now();
    if (!exact || document.hidden) {
      await new Promise(resolve => setTimeout(resolve, Math.max(0, deadline - asked)));
      return -1;
    }
    const nominal = deadline - asked;
    const shown = await nextFrame();
    const due = shown + nominal;
    let last = await nextFrame();
    noteFrameGap(last - shown);
    // Sleep to three frames before, then frame by frame.
    const early = due - performance.now() - 3 * framePeriod();
    if (early > 0) {
      await new Promise(resolve => setTimeout(resolve, early));
      last = await nextFrame();
    }
    while (last < due - framePeriod() / 2) {
      const next = await nextFrame();
      noteFrameGap(next - last);
      last = next;
    }
    state.exposures.push({ nominal, shown: last - shown });
    return last - shown;
  }

  // ---- phones and tablets: a real text field for the system keyboard, and keys as buttons
  // What the typed field holds between inputs: a blank that a Backspace can delete, since a
  // system keyboard sends no key for Backspace in an empty field.
  const fieldRest = " ";
  let typedField, touchPanel, turnNotice;

  const isTouchDevice = () =>
    navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches;

  function queueKey(key) {
    if (state.ended) return;
    keys.push(key);
    if (keyWaiter) keyWaiter();
  }

  // A system keyboard types into the field (input events, often with no key event at all), and
  // may compose a word and then correct it: what was taken away is so many Backspaces, what was
  // added is typed.
  function keysOfTyping(before, after) {
    let common = 0;
    while (common < before.length && common < after.length && before[common] === after[common])
      ++common;
    const typed = [...after.slice(common)].map(ch => (ch === "\n" ? "\r" : ch))
      .filter(key => key === "\r" || key.charCodeAt(0) >= 0x20);
    return [...Array(before.length - common).fill("\b"), ...typed];
  }

  function onTyped() {
    const value = typedField.value;
    for (const key of keysOfTyping(typedField.dataset.last ?? fieldRest, value)) queueKey(key);
    typedField.dataset.last = value;
  }

  // Once a word is no longer being composed, the field starts again from its blank.
  function restField() {
    typedField.value = typedField.dataset.last = fieldRest;
  }

  function buildTouchInput() {
    typedField = document.getElementById("typed");
    touchPanel = document.getElementById("touch-panel");
    turnNotice = document.getElementById("turn-notice");
    restField();
    typedField.addEventListener("input", event => {
      onTyped();
      if (!event.isComposing) restField();
    });
    typedField.addEventListener("compositionend", restField);
    // A tap on the screen opens the system keyboard: only a focus in the tap itself does.
    frame.addEventListener("click", () => typedField.focus({ preventScroll: true }));
    for (const button of touchPanel.querySelectorAll("button[data-key]")) {
      // The field keeps the focus, so the system keyboard stays open.
      button.addEventListener("pointerdown", event => event.preventDefault());
      button.addEventListener("click", () => queueKey(button.dataset.key === "Space"
        ? " " : buttonKeys[button.dataset.key]));
    }
    const touch = isTouchDevice();
    document.body.classList.toggle("touch", touch);
    touchPanel.hidden = !touch;
  }

  // ---- files that last: the program's folder, kept in IndexedDB. Other pages of the browser
  // keep the same folder, so only what this page changed is written back, and under a turn
  // (a file lock of the program) the folder is brought up to date first.
  let keptFiles = new Map();  // path to contents, as this page last read or wrote them

  const sameBytes = (a, b) =>
    a !== undefined && b !== undefined && a.length === b.length && a.every((byte, i) => byte === b[i]);

  function filesIn(folder) {
    const files = new Map();
    for (const name of FS.readdir(folder)) {
      if (name === "." || name === "..") continue;
      const path = `${folder}/${name}`;
      if (FS.isDir(FS.stat(path).mode)) for (const entry of filesIn(path)) files.set(...entry);
      else files.set(path, FS.readFile(path));
    }
    return files;
  }

  function placeFile(path, contents) {
    // The folders are the user's alone, as the programs make them (the survey refuses a results
    // folder that others may write to).
    FS.mkdirTree(path.slice(0, path.lastIndexOf("/")), 0o700);
    FS.writeFile(path, contents);
  }

  async function mountKeptFolder(path) {
    try {
      keptFiles = await StudioSite.readKept(path);
    } catch (error) {
      console.warn("this browser keeps no files for the page:", error);
      return 0;
    }
    for (const [file, contents] of keptFiles) placeFile(file, contents);
    keptFolder = path;
    return 1;
  }

  async function writeBack() {
    if (keptFolder === null) return;
    const local = filesIn(keptFolder);
    const changes = new Map();
    for (const [path, contents] of local)
      if (!sameBytes(contents, keptFiles.get(path))) changes.set(path, contents);
    for (const path of keptFiles.keys()) if (!local.has(path)) changes.set(path, null);
    if (!changes.size) return;
    try {
      await StudioSite.writeKept(keptFolder, changes);
      keptFiles = local;
    } catch (error) {
      console.warn("the files of this page could not be kept:", error);
    }
  }

  // Takes what other pages kept since this one read the folder, where this page has not
  // changed the file itself.
  async function catchUp() {
    const kept = await StudioSite.readKept(keptFolder);
    const local = filesIn(keptFolder);
    for (const [path, contents] of kept) {
      if (sameBytes(local.get(path), keptFiles.get(path)) || !local.has(path) && !keptFiles.has(path))
        placeFile(path, contents);
    }
    for (const path of keptFiles.keys()) {
      if (!kept.has(path) && sameBytes(local.get(path), keptFiles.get(path))) FS.unlink(path);
    }
    keptFiles = kept;
  }

  // A lock file of the program, as a turn among the pages: a page saving its scores waits for
  // another page's save to end, then reads what that one kept.
  async function takeTurn(lock, wait) {
    if (!(await StudioSite.takeTurn(lock, wait))) return 0;
    if (keptFolder !== null) {
      try {
        await catchUp();
      } catch (error) {
        console.warn("the files other pages kept could not be read:", error);
      }
    }
    return 1;
  }

  async function endTurn(lock) {
    await writeBack();
    StudioSite.endTurn(lock);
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
    StudioSite.endAllTurns();  // a program ended in a turn would hold the other pages up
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
    leaveEndedScreen(closing);
    document.body.style.backgroundColor = "";
  }

  // ---- the printer: the job as a file to save, and as the page's printout
  // A panel's link is made when there is something to link to: an anchor without an address or
  // a text is an empty link to a screen reader.
  function linkIn(panel, text, before = null) {
    let link = panel.querySelector("a");
    if (!link) {
      link = document.createElement("a");
      link.textContent = text;
      panel.insertBefore(link, before);
    }
    if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
    return link;
  }

  function offerPrintout(text) {
    state.printout = text;
    const panel = document.getElementById("printout");
    const link = linkIn(panel, "Save it as a text file", panel.querySelector("button"));
    link.download = "report.txt";
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    document.getElementById("printed").textContent = text;
    panel.hidden = false;
    document.body.classList.add("has-printout");
  }

  function printPage() { window.print(); }

  // ---- the survey's results: the session's CSV file, offered to save beside the report
  function offerResults(name, text) {
    state.results = { name, text };
    const panel = document.getElementById("results");
    const link = linkIn(panel, "Save them as a CSV file");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/csv" }));
    link.download = name;
    panel.hidden = false;
  }

  // IDBFS keeps a folder in a database named after its path.
  function forgetKeptFiles() {
    const request = indexedDB.deleteDatabase(keptFolder);
    request.onsuccess = request.onerror = request.onblocked = () => location.reload();
  }

  // ---- a finished game's replay: its setting as a link to share (zarno.html?seed=N)
  function offerReplay(parameter, value) {
    const address = new URL(location.href);
    address.search = new URLSearchParams({ [parameter]: value }).toString();
    const link = linkIn(document.getElementById("replay"), "");
    link.href = address.href;
    link.textContent = address.pathname.split("/").pop() + address.search;
    document.getElementById("replay").hidden = false;
  }

  // What the page shows, row by row, for tests: the text, and each cell's look as
  // foreground, background and blinking in hexadecimal.
  function screenRows() {
    return rows.map(row => {
      let text = "", looks = "";
      for (const span of row.children) {
        if (span.classList.contains("unseen")) continue;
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

  // The script stands after the screen's elements in the page. Opened as a file, the page
  // only says how to serve it.
  StudioSite.explainInsecureSite();
  build();
  const unserved = StudioSite.explainFilePage();
  if (unserved) {
    state.ended = true;
    frame.hidden = true;
  }

  return {
    state, drawRow, setFrame, placeCursor, takeKey, dropKeys, countKeyRead, keyArrival,
    sleepUntil, mountKeptFolder, writeBack, takeTurn, endTurn, textForProgram, takeHandover,
    moveTo, showEnd, offerPrintout, printPage, offerResults, forgetKeptFiles, offerReplay,
    screenRows, frameShown, failToStart, keyOf, keysOfTyping, readableText, unserved,
  };
})();

// Emscripten's settings for the program's script, which follows this one. A page opened as a
// file does not try to load the program. The build lets a page hand the runtime these settings
// only (INCOMING_MODULE_JS_API in web/CMakeLists.txt): a new one must be added there too.
var Module = { onAbort: what => StudioPage.failToStart(what) };
if (StudioPage.unserved) Module.instantiateWasm = () => ({});
