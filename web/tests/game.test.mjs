// A whole game of zarno played by keys in the page, screen by screen against the same game on
// the scripted console; then a reload, and the score of the first game is still in the tables;
// quitting ends at the closing screen; then a damaged score file kept in the browser: quitting
// at its question ends the game as on the terminal, and the closing screen offers to forget the
// file; keeping it aside keeps it in the browser under its dated name and starts the first tables.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  gameFolder, nativeTranscript, openPage, playAlong, screenRows, serveSite, startBrowser,
  stepTimeoutMs, typeKey, waitForKeyRead,
} from "./browser.mjs";

const seed = 7;
let site, chromium, folder;

before(async () => {
  site = await serveSite();
  chromium = await startBrowser();
  folder = gameFolder();
});
after(async () => {
  await chromium?.close();
  await site?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const shownText = async page =>
  (await screenRows(page)).map(row => row.text.trim()).filter(Boolean).join(" ");

const storedScoreFile = page =>
  page.evaluate(() => FS.analyzePath("/zarno/TOPSC.dat").exists
    ? FS.readFile("/zarno/TOPSC.dat", { encoding: "utf8" }) : null);

// At a damaged score file the game names it and its fault, as the scripted console did with
// its own folder; Q)uit ends the page with the same failure.
async function quitAtTheDamagedFile(page, transcript) {
  await waitForKeyRead(page, 1);
  const shown = await shownText(page);
  assert.match(shown, /^THE SCORE FILE IS DAMAGED: /);
  assert.ok(shown.includes("read /zarno/TOPSC.dat: short score file: it ends after 10 of its 61 items"),
            shown);
  await typeKey(page, "q");
  await page.waitForFunction(() => StudioPage.state.ended, { timeout: stepTimeoutMs });
  assert.deepEqual(await page.evaluate(() => ({
    status: StudioPage.state.status, message: StudioPage.state.message,
    shown: document.querySelector("#closing .reason").textContent,
  })), { ...transcript.end, shown: `The program stopped: ${transcript.end.message}` });
}

test("a whole game, a reload that keeps its score, and a damaged kept file", async () => {
  const first = nativeTranscript(folder, seed);
  const second = nativeTranscript(folder, seed);  // the same game, with the first one's scores
  assert.ok(first.end.menu && second.end.menu, "both games reach the end menu");
  assert.ok(second.steps.at(-1).rows.some(row => row.text.includes("XYZ")),
            "the second game's tables show the first game's initials");

  const page = await openPage(chromium.browser, `${site.url}zarno.html?seed=${seed}`);
  await waitForKeyRead(page, 1);
  assert.equal(await storedScoreFile(page), null, "a fresh browser has no score file");
  assert.equal(await page.evaluate(() => document.getElementById("replay").hidden), true,
               "no game has finished yet");
  await playAlong(page, first);
  assert.equal(await storedScoreFile(page), first.score_file, "the score file the game wrote");
  assert.deepEqual(await page.evaluate(() => {
    const link = document.querySelector("#replay a");
    return { shown: !document.getElementById("replay").hidden, text: link.textContent,
             address: new URL(link.href).pathname.split("/").pop() + new URL(link.href).search };
  }), { shown: true, text: "zarno.html?seed=7", address: "zarno.html?seed=7" },
  "the finished game's seed, as a link that replays it");

  await page.reload();
  await playAlong(page, second);
  assert.equal(await storedScoreFile(page), second.score_file,
               "after the reload the game read the kept file and added to it");

  // Quitting starts "return", which is outside the system: the page ends at its closing screen.
  await typeKey(page, "q");
  await page.waitForFunction(() => StudioPage.state.ended, { timeout: stepTimeoutMs });
  assert.deepEqual(await page.evaluate(() => ({
    status: StudioPage.state.status,
    shown: document.querySelector("#closing .reason").textContent,
    forget: !document.querySelector("#closing .forget").hidden,
    back: document.querySelector("#closing a").getAttribute("href"),
  })), { status: 0, shown: "The program has ended.", forget: false, back: "index.html" });

  // The same damage in both places: the file cut after its tenth line. The game asks whether
  // to keep it aside; the transcript quits.
  const damaged = second.score_file.split("\r\n").slice(0, 10).join("\r\n") + "\r\n";
  writeFileSync(join(folder, "TOPSC.dat"), damaged, "latin1");
  const third = nativeTranscript(folder, seed);
  third.end.message = third.end.message.replaceAll(folder, "/zarno");
  assert.equal(third.end.status, 1, "the scripted console ends the game on the damaged file");
  const keepDamaged = () => page.evaluate(async text => {
    FS.writeFile("/zarno/TOPSC.dat", text);
    await StudioPage.writeBack();
  }, damaged);
  await keepDamaged();
  await page.reload();
  await quitAtTheDamagedFile(page, third);

  // A browser has no folder to move the file out of: the closing screen offers to forget the
  // stored files, and the next visit starts from the built-in tables.
  await Promise.all([page.waitForNavigation(), page.click("#closing button.forget")]);
  await waitForKeyRead(page, 1);
  assert.equal(await storedScoreFile(page), null, "the damaged file is gone");

  // Kept aside instead: the browser keeps it under its dated name, and the first tables start.
  await keepDamaged();
  await page.reload();
  await waitForKeyRead(page, 1);
  assert.match(await shownText(page), /THE SCORE FILE IS DAMAGED:/);
  await typeKey(page, "k");
  await waitForKeyRead(page, 2);
  assert.match(await shownText(page),
               /KEPT AS TOPSC-damaged-\d{4}-\d\d-\d\d-\d{6}\.dat THE FIRST TABLES START AFRESH\./);
  const kept = await page.evaluate(async () => [...(await StudioSite.readKept("/zarno"))]
    .filter(([, contents]) => contents)
    .map(([name, contents]) => [name, new TextDecoder("latin1").decode(contents)]));
  const aside = kept.filter(([name]) => /^\/zarno\/TOPSC-damaged-[-\d]+\.dat$/.test(name));
  assert.deepEqual(aside.map(([, contents]) => contents), [damaged], "the damaged file, kept aside");
  const tables = kept.find(([name]) => name === "/zarno/TOPSC.dat")?.[1] ?? "";
  assert.equal(tables.split("\r\n").length, 62, "the first tables, 61 lines, in its place");
  assert.deepEqual(page.errors, []);
  await page.close();
});
