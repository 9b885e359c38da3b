// The web edition in Debian's headless Chromium, for the browser tests: a static server for the
// built site on the loopback address, a browser with a fresh profile, and the moves a player
// makes on a page.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, cpSync, readdirSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const siteDir = process.env.WEB_SITE_DIR ?? join(sourceDir, "build-web/site");
export const nativeBuildDir = process.env.NATIVE_BUILD_DIR ?? join(sourceDir, "build");
const chromium = process.env.CHROMIUM ?? "/usr/bin/chromium";

// A step waits this long for the page before the test gives up: generous for a loaded machine.
export const stepTimeoutMs = 60000;

const contentTypes = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".txt": "text/plain",
};

// Serves the site folder on 127.0.0.1 at a free port; resolves to { url, close }.
export function serveSite() {
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://localhost").pathname;
    const file = join(siteDir, path === "/" ? "index.html" : decodeURIComponent(path));
    if (!file.startsWith(siteDir)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { "Content-Type": contentTypes[extname(file)] ?? "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise(done => server.listen(0, "127.0.0.1", () => done({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise(closed => server.close(closed)),
  })));
}

// Chromium headless with a profile of its own, removed when the browser is closed. The sandbox
// cannot work for root, so only root goes without it.
export async function startBrowser() {
  const profile = mkdtempSync(join(tmpdir(), "studio-chromium-"));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, args, headless: true });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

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

const keyNames = { "\r": "Enter", "\b": "Backspace", "\x1b": "Escape", " ": "Space" };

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
