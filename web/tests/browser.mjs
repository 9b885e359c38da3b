// The web edition in Debian's headless Chromium or Firefox ESR (STUDIO_BROWSER=firefox), for the
// browser tests: a static server for the built site on the loopback address, a browser with a
// fresh profile, and the moves a player makes on a page.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, cpSync, readdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";
import { after, before } from "node:test";
import puppeteer from "puppeteer-core";

export const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const siteDir = process.env.WEB_SITE_DIR ?? join(sourceDir, "build-web/site");
export const nativeBuildDir = process.env.NATIVE_BUILD_DIR ?? join(sourceDir, "build");
const chromium = process.env.CHROMIUM ?? "/usr/bin/chromium";
const firefox = process.env.FIREFOX ?? "/usr/bin/firefox-esr";
export const inFirefox = process.env.STUDIO_BROWSER === "firefox";

// A step waits this long for the page before the test gives up: generous for a loaded machine.
export const stepTimeoutMs = 60000;

const contentTypes = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".txt": "text/plain", ".svg": "image/svg+xml", ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves the site folder on 127.0.0.1 at a free port, as a static server with ready-made files
// does (nginx's gzip_static, Caddy's precompressed): a file with a .br or .gz beside it goes in
// that form to a browser that takes it (of encodings, in their order), with the date it was
// written. Resolves to { url, close, replace, requests }: replace(name, body) serves that body
// for the file from then on (a new build's file); requests lists what was sent, each
// { path, encoding, bytes, headerBytes }: the bytes of its body and of its status line and
// headers.
export function serveSite({ encodings = ["br", "gzip"] } = {}) {
  const replaced = new Map();
  const requests = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://localhost").pathname;
    const file = join(siteDir, path === "/" ? "index.html" : decodeURIComponent(path));
    if (!file.startsWith(siteDir)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const headers = { "Content-Type": contentTypes[extname(file)] ?? "application/octet-stream",
                        "Last-Modified": statSync(file).mtime.toUTCString(),
                        Vary: "Accept-Encoding" };
      let body = replaced.get(path.slice(1));
      let encoding = null;
      if (body === undefined) {
        const accepted = request.headers["accept-encoding"] ?? "";
        encoding = encodings.find(name => new RegExp(`\\b${name}\\b`).test(accepted) &&
                                          existsSync(file + suffixOf[name])) ?? null;
        body = readFileSync(encoding ? file + suffixOf[encoding] : file);
        if (encoding) headers["Content-Encoding"] = encoding;
      }
      response.writeHead(200, headers);
      response.end(body);
      requests.push({ path, encoding, bytes: body.length,
                      headerBytes: Buffer.byteLength(response._header ?? "") });
    } catch {
      response.writeHead(404).end();
    }
  });
  // Closing also ends the connections a browser keeps open, so that the site is gone at once.
  return new Promise(done => server.listen(0, "127.0.0.1", () => done({
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    requests,
    replace: (name, body) => replaced.set(name, body),
    close: () => new Promise(closed => {
      server.close(closed);
      server.closeAllConnections();
    }),
  })));
}
const suffixOf = { br: ".br", gzip: ".gz" };

// The site served and a browser started before the tests of a file, both closed after them, and
// the folders the tests add to folders then removed: { site, chromium, folders } once the tests
// run.
export function siteAndBrowserForTests() {
  const shared = { folders: [] };
  before(async () => {
    shared.site = await serveSite();
    shared.chromium = await startBrowser();
  });
  after(async () => {
    await shared.chromium?.close();
    await shared.site?.close();
    for (const folder of shared.folders) rmSync(folder, { recursive: true, force: true });
  });
  return shared;
}

// The browser headless with a profile of its own, removed when the browser is closed; files the
// pages download go to the folder downloads, when given. With hostName, the browser finds that
// name at 127.0.0.1, as a phone finds the computer serving the site: a page opened by that name
// is not a secure context, and every byte still goes to the loopback. With coarsePointer, Firefox
// takes its pointer for a finger, as on a tablet (Chromium's pages are given touch by the
// viewport instead: phoneViewport).
export async function startBrowser({ downloads, hostName, coarsePointer } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "studio-browser-"));
  const browser = inFirefox ? await startFirefox(profile, downloads, hostName, coarsePointer)
                            : await startChromium(profile, downloads, hostName);
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The sandbox cannot work for root, so only root goes without it.
async function startChromium(profile, downloads, hostName) {
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                `--user-data-dir=${profile}`];
  if (hostName) args.push(`--host-resolver-rules=MAP ${hostName} 127.0.0.1`);
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, args, headless: true });
  if (downloads) {
    const session = await browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  }
  return browser;
}

// Firefox is driven over WebDriver BiDi, the only protocol puppeteer speaks with it.
function startFirefox(profile, downloads, hostName, coarsePointer) {
  const prefs = downloads ? {
    "browser.download.folderList": 2, "browser.download.dir": downloads,
    "browser.download.useDownloadDir": true, "browser.download.always_ask_before_handling_new_types": false,
  } : {};
  if (hostName) Object.assign(prefs, { "network.dns.localDomains": hostName });
  // The pointer capabilities the media queries see: 1 is coarse.
  if (coarsePointer) Object.assign(prefs, { "ui.primaryPointerCapabilities": 1, "ui.allPointerCapabilities": 1 });
  return puppeteer.launch({
    browser: "firefox", executablePath: firefox, headless: true, userDataDir: profile,
    protocol: "webDriverBiDi", extraPrefsFirefox: prefs,
  });
}

// A phone's or tablet's window of that size, with touch where the browser emulates it.
export const phoneViewport = (width, height) =>
  ({ width, height, deviceScaleFactor: 1, isMobile: !inFirefox, hasTouch: !inFirefox });

// A page that reports its script errors as failures of the test.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on("pageerror", error => page.errors.push(error.message));
  await page.setViewport({ width: 960, height: 720 });
  await page.goto(url);
  return page;
}

// Waits until the program has asked for its n-th key and waits for it.
export async function waitForKeyRead(page, n) {
  await page.waitForFunction(
    count => StudioPage.state.keyReads >= count && StudioPage.state.waitingForKey,
    { timeout: stepTimeoutMs, polling: 20 }, n);
  return page.evaluate(() => StudioPage.state.keyReads);
}

const keyNames = { "\r": "Enter", "\b": "Backspace", "\x1b": "Escape" };

// Types one key as the user would, a key event of the page. A letter beyond ASCII, which the
// test keyboard has no key for, arrives as the key event that a keyboard with it sends.
export async function typeKey(page, key) {
  if (key.charCodeAt(0) > 0x7f) {
    await page.evaluate(k => document.dispatchEvent(new KeyboardEvent("keydown", { key: k })), key);
    return;
  }
  await page.keyboard.press(keyNames[key] ?? key);
}

export const screenRows = page => page.evaluate(() => StudioPage.screenRows());

// A folder with the game's data files, for the native run the page is compared with.
export function gameFolder() {
  const folder = mkdtempSync(join(tmpdir(), "studio-game-"));
  for (const name of readdirSync(join(sourceDir, "game/data"))) {
    cpSync(join(sourceDir, "game/data", name), join(folder, name));
  }
  return folder;
}

// One game on the scripted console: the screens at each key, the keys and the score file.
export function nativeTranscript(folder, seed) {
  const run = spawnSync(join(nativeBuildDir, "web/game_transcript"), [], {
    cwd: folder, env: { ...process.env, ZARNO_SEED: String(seed) }, encoding: "utf8",
    maxBuffer: 64 * 1024 * 1024,
  });
  if (run.status !== 0) throw new Error(`game_transcript failed: ${run.stderr}${run.error ?? ""}`);
  return JSON.parse(run.stdout);
}

function describeRows(rows) {
  return rows.map((row, i) => `${String(i + 1).padStart(2)}|${row.text}|`).join("\n");
}

// Plays the transcript's keys in the page, each given by press (typeKey unless told); at each
// key the page must show the very screen the scripted console showed, characters and colours.
// Resolves when the page waits at the end menu or shows the transcript's failure.
export async function playAlong(page, transcript, press = typeKey) {
  const { steps } = transcript;
  for (let i = 0; i < steps.length; ++i) {
    await waitForKeyRead(page, i + 1);
    const shown = await screenRows(page);
    const expected = steps[i].rows;
    assert.equal(describeRows(shown), describeRows(expected), `the text at key ${i + 1}`);
    assert.deepEqual(shown.map(row => row.looks), expected.map(row => row.looks),
                     `the colours at key ${i + 1}`);
    assert.deepEqual(await page.evaluate(() => StudioPage.frameShown()), steps[i].frame,
                     `the columns, border and cursor at key ${i + 1}`);
    if (steps[i].key) await press(page, steps[i].key);
  }
  if (transcript.end.menu) {
    assert.equal(await page.evaluate(() => StudioPage.state.keyReads), steps.length,
                 "the page waits at the end menu, as the scripted console did");
    return;
  }
  await page.waitForFunction(() => StudioPage.state.ended, { timeout: stepTimeoutMs });
  assert.deepEqual(await page.evaluate(() => ({
    status: StudioPage.state.status, message: StudioPage.state.message,
    shown: document.querySelector("#closing .reason").textContent,
  })), { ...transcript.end, shown: `The program stopped: ${transcript.end.message}` },
  "the same failure, the score file named by its folder in the page");
}

// The score file as the browser keeps it for the game's pages (null when there is none).
export const keptScoreFile = page => page.evaluate(async () => {
  const contents = (await StudioSite.readKept("/zarno")).get("/zarno/TOPSC.dat");
  return contents ? new TextDecoder("latin1").decode(contents) : null;
});
