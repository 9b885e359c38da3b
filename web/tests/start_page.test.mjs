// The start page: every file it and a program's page ask for is there (the icon too), and the
// game's scores kept in the browser are saved as a file, loaded from one and cleared.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  gameFolder, keptScoreFile, nativeTranscript, openPage, serveSite, startBrowser, stepTimeoutMs,
  waitForKeyRead,
} from "./browser.mjs";

let site, browser, downloads, folder;

before(async () => {
  site = await serveSite();
  downloads = mkdtempSync(join(tmpdir(), "studio-downloads-"));
  browser = await startBrowser({ downloads });
  folder = gameFolder();
});
after(async () => {
  await browser?.close();
  await site?.close();
  for (const made of [downloads, folder]) if (made) rmSync(made, { recursive: true, force: true });
});

test("the pages find every file they ask for, the icon included", async () => {
  for (const path of ["", "zarno.html?seed=7"]) {
    const page = await browser.browser.newPage();
    const missing = [];
    page.on("response", response => {
      if (response.status() >= 400) missing.push(`${response.status()} ${response.url()}`);
    });
    await page.goto(site.url + path, { waitUntil: "networkidle0" });
    if (path) await waitForKeyRead(page, 1);
    assert.deepEqual(missing, [], path || "index.html");
    const icon = await page.evaluate(() => document.querySelector("link[rel=icon]").href);
    assert.equal((await fetch(icon)).status, 200, "the icon");
    await page.close();
  }
});

test("the web app manifest names the site, its start page, its icons and its colour", async () => {
  const manifest = await (await fetch(`${site.url}site.webmanifest`)).json();
  assert.deepEqual(
    { name: manifest.name, start: manifest.start_url, display: manifest.display,
      theme: manifest.theme_color },
    { name: "Studio disk", start: "index.html", display: "standalone", theme: "#0000aa" });
  const sizes = [];
  for (const icon of manifest.icons) {
    const response = await fetch(site.url + icon.src);
    assert.equal(response.status, 200, icon.src);
    assert.equal(response.headers.get("content-type"), icon.type, icon.src);
    const bytes = new Uint8Array(await response.arrayBuffer());
    // A PNG gives its width and height at bytes 16 to 23.
    if (icon.type === "image/png") {
      const view = new DataView(bytes.buffer);
      sizes.push(`${view.getUint32(16)}x${view.getUint32(20)}`);
      assert.equal(icon.sizes, sizes.at(-1), icon.src);
    }
  }
  assert.deepEqual(sizes, ["192x192", "512x512"]);
});

async function statusAfter(page, action) {
  await page.evaluate(() => { document.getElementById("scores-status").textContent = ""; });
  await action();
  await page.waitForFunction(() => document.getElementById("scores-status").textContent !== "",
                             { timeout: stepTimeoutMs });
  return page.evaluate(() => document.getElementById("scores-status").textContent);
}

async function downloaded(name) {
  const path = join(downloads, name);
  const deadline = Date.now() + stepTimeoutMs;
  while (!existsSync(path) && Date.now() < deadline) await new Promise(r => setTimeout(r, 50));
  return readFileSync(path, "latin1");
}

test("the kept scores are saved as a file, loaded from one, and cleared", async () => {
  const scores = nativeTranscript(folder, 7).score_file;
  const scoreFile = join(folder, "saved-scores.dat");
  writeFileSync(scoreFile, scores, "latin1");

  const start = await openPage(browser.browser, site.url);
  assert.match(await statusAfter(start, () => start.click("#export-scores")), /No scores are kept/);

  // With nothing kept, a score file is taken without a question.
  const chooser = await start.$("#import-scores");
  assert.match(await statusAfter(start, () => chooser.uploadFile(scoreFile)),
               /saved-scores\.dat are now the game's/);
  assert.equal(await keptScoreFile(start), scores);
  // The game reads the loaded tables.
  const game = await openPage(browser.browser, `${site.url}zarno.html?seed=7`);
  await waitForKeyRead(game, 1);
  assert.equal(await game.evaluate(() => FS.readFile("/zarno/TOPSC.dat", { encoding: "utf8" })),
               scores);
  await game.close();

  assert.match(await statusAfter(start, () => start.click("#export-scores")), /saved as TOPSC\.dat/);
  assert.equal(await downloaded("TOPSC.dat"), scores);

  start.once("dialog", dialog => dialog.accept());
  assert.match(await statusAfter(start, () => start.click("#clear-scores")), /cleared/);
  assert.equal(await keptScoreFile(start), null);
  assert.deepEqual(start.errors, []);
  await start.close();
});

// Files the game's reader refuses, each with what the game says of it; none replaces the scores.
const refused = [
  ["junk61.dat", Array.from({ length: 61 }, (_, i) => `junk${i + 1}`).join("\r\n") + "\r\n",
   /junk61\.dat is not a score file the game can read: damaged score file: item 3 should be a number but is "junk3"\.$/],
  ["one-line.dat", "FIRST FILM\r\n",
   /one-line\.dat is not a score file the game can read: short score file: it ends after 1 of its 61 items/],
  ["notes.txt", "a note\r\nof two lines\r\n", /it ends after 2 of its 61 items/],
  ["empty.dat", "", /it ends after 0 of its 61 items/],
];

test("a file is loaded only when the game reads it, after a question, and one step puts the scores back", async () => {
  const first = nativeTranscript(folder, 7).score_file;  // with the scores of the game before
  const second = nativeTranscript(folder, 8).score_file;
  assert.notEqual(first, second);
  const firstFile = join(folder, "first.dat"), secondFile = join(folder, "second.dat");
  writeFileSync(firstFile, first, "latin1");
  writeFileSync(secondFile, second, "latin1");

  const start = await openPage(browser.browser, site.url);
  const chooser = await start.$("#import-scores");
  const undoShown = () => start.evaluate(() => !document.getElementById("undo-import").hidden);
  assert.match(await statusAfter(start, () => chooser.uploadFile(firstFile)), /are now the game's/);

  for (const [name, contents, said] of refused) {
    const path = join(folder, name);
    writeFileSync(path, contents, "latin1");
    assert.match(await statusAfter(start, () => chooser.uploadFile(path)), said, name);
    assert.equal(await keptScoreFile(start), first, `${name} replaces nothing`);
  }

  // A file the game reads replaces kept scores only if the player says so.
  let asked = null;
  start.once("dialog", dialog => { asked = dialog.message(); dialog.dismiss(); });
  assert.match(await statusAfter(start, () => chooser.uploadFile(secondFile)), /unchanged/);
  assert.match(asked, /Replace the high scores kept in this browser with those of second\.dat\?/);
  assert.equal(await keptScoreFile(start), first);

  start.once("dialog", dialog => dialog.accept());
  assert.match(await statusAfter(start, () => chooser.uploadFile(secondFile)), /second\.dat are now the game's/);
  assert.equal(await keptScoreFile(start), second);
  assert.ok(await undoShown(), "the way back is offered");
  await start.reload();
  assert.ok(await undoShown(), "and still after a reload");
  assert.match(await statusAfter(start, () => start.click("#undo-import")), /replaced are the game's again/);
  assert.equal(await keptScoreFile(start), first);
  assert.equal(await undoShown(), false, "one step back, then none");
  assert.deepEqual(start.errors, []);
  await start.close();
});
