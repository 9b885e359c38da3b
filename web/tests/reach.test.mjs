// The web edition where its users meet it: two pages of one browser saving their scores, a
// phone played by taps and its system keyboard, a page opened as a file, and a visit without a
// network after the first one.
import assert from "node:assert/strict";
import { test } from "node:test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import {
  gameFolder, inFirefox, keptScoreFile, nativeTranscript, openPage, playAlong, serveSite,
  siteAndBrowserForTests, siteDir, startBrowser, stepTimeoutMs, typeKey, waitForKeyRead,
} from "./browser.mjs";
import { programsWithPages, startedPages } from "./program_table.mjs";

const shared = siteAndBrowserForTests();

function transcriptOf(seed) {
  const folder = gameFolder();
  shared.folders.push(folder);
  return nativeTranscript(folder, seed);
}

// The transcript's keys, with other initials typed at the initials prompt.
function keysWithInitials(transcript, initials) {
  const keys = transcript.steps.map(step => step.key);
  const at = keys.findIndex((_, i) => keys.slice(i, i + 4).join("") === "xyz\r");
  assert.ok(at >= 0, "the transcript types its initials");
  return keys.map((key, i) => (i >= at && i < at + 3 ? initials[i - at] : key));
}

// Plays keys from..to (the whole game by default) and waits for the next key read.
async function playKeys(page, keys, from = 0, to = keys.length) {
  await page.bringToFront();
  for (let i = from; i < to; ++i) {
    await waitForKeyRead(page, i + 1);
    if (keys[i]) await typeKey(page, keys[i]);
  }
  await waitForKeyRead(page, to);
}

const initialsEnd = keys => keys.findIndex((key, i) => i > 3 && key === "\r" &&
                                          keys.slice(i - 3, i).join("") !== "xyz" &&
                                          /^[a-z]{3}$/.test(keys.slice(i - 3, i).join("")));

// The two transcripts' games played on the two pages with initials AAA and BBB, each up to the
// Enter that ends its initials, then both Enters at once, then the rest: both entries are kept.
async function saveAtTheSameMoment(pages, first, second) {
  const games = [keysWithInitials(first, "aaa"), keysWithInitials(second, "bbb")];
  const enters = games.map(initialsEnd);
  assert.ok(enters.every(at => at > 0), "both games type initials and Enter");
  for (const [i, page] of pages.entries()) await playKeys(page, games[i], 0, enters[i]);
  await Promise.all(pages.map(page => typeKey(page, "\r")));
  for (const [i, page] of pages.entries()) await playKeys(page, games[i], enters[i] + 1);
  const kept = await keptScoreFile(pages[0]);
  assert.match(kept, /\r\nAAA\r\n/, "the first page's entry");
  assert.match(kept, /\r\nBBB\r\n/, "the second page's entry");
  assert.deepEqual([...pages[0].errors, ...pages[1].errors], []);
}

test("two pages of one browser save one after the other, and both entries are kept", async () => {
  const [first, second] = [7, 8].map(transcriptOf);
  for (const transcript of [first, second]) assert.ok(transcript.end.menu);
  // Both pages start, and read the kept folder, before either game saves.
  const pageA = await openPage(shared.chromium.browser, `${shared.site.url}zarno.html?seed=7`);
  const pageB = await openPage(shared.chromium.browser, `${shared.site.url}zarno.html?seed=8`);
  await waitForKeyRead(pageA, 1);
  await waitForKeyRead(pageB, 1);

  await playKeys(pageA, keysWithInitials(first, "aaa"));
  await playKeys(pageB, keysWithInitials(second, "bbb"));
  const kept = await keptScoreFile(pageB);
  assert.match(kept, /\r\nAAA\r\n/, "the first page's entry");
  assert.match(kept, /\r\nBBB\r\n/, "the second page's entry");
  // The first page, waiting again, keeps what it wrote itself and nothing it read before.
  await pageA.bringToFront();
  await typeKey(pageA, "p");
  await waitForKeyRead(pageA, first.steps.length + 1);
  assert.equal(await keptScoreFile(pageA), kept);
  assert.deepEqual([...pageA.errors, ...pageB.errors], []);
  await pageA.close();
  await pageB.close();
});

test("two pages that save at the same moment take turns, and both entries are kept", async t => {
  const [first, second] = [7, 8].map(transcriptOf);
  const fresh = await startBrowser();
  t.after(() => fresh.close());
  const pages = [await openPage(fresh.browser, `${shared.site.url}zarno.html?seed=7`),
                 await openPage(fresh.browser, `${shared.site.url}zarno.html?seed=8`)];
  await saveAtTheSameMoment(pages, first, second);
});

// A site served by plain http and opened by the name of the computer serving it, as a phone on
// a home network opens it: no secure context, so no Web Locks and no service worker.
test("served by plain http under a name, the pages say what that lacks and still take turns", async t => {
  const [first, second] = [7, 8].map(transcriptOf);
  const named = await startBrowser({ hostName: "studio.test" });
  t.after(() => named.close());
  const url = `http://studio.test:${shared.site.port}/`;
  const start = await openPage(named.browser, url);
  assert.deepEqual(await start.evaluate(() => ({
    secure: window.isSecureContext, locks: "locks" in navigator, worker: "serviceWorker" in navigator,
  })), { secure: false, locks: false, worker: false }, "the page is not a secure context");
  const notice = await start.$eval("#insecure-site", element => element.textContent);
  assert.match(notice, /plain http from studio\.test/);
  assert.match(notice, /cannot work offline or be installed/);
  assert.match(notice, /https/, "how to serve the site so that it has them");

  // A turn, ended or left by a closed page, goes to the page that waits for it.
  const other = await openPage(named.browser, url);
  const take = (page, wait) => page.evaluate(wait => StudioSite.takeTurn("/zarno/TOPSC.lock", wait), wait);
  assert.equal(await take(start, true), true);
  assert.equal(await take(other, false), false, "held by the first page");
  const waiting = take(other, true);
  await start.evaluate(() => StudioSite.endTurn("/zarno/TOPSC.lock"));
  assert.equal(await waiting, true, "the turn ended goes to the page that waited");
  const third = await openPage(named.browser, url);
  const waitingToo = take(third, true);
  await other.close();
  assert.equal(await waitingToo, true, "a page that goes gives its turn up");
  assert.equal(await take(start, false), false, "held by the third page");
  await third.evaluate(() => StudioSite.endTurn("/zarno/TOPSC.lock"));
  await start.close();
  await third.close();

  const pages = [await openPage(named.browser, `${url}zarno.html?seed=7`),
                 await openPage(named.browser, `${url}zarno.html?seed=8`)];
  assert.ok(await pages[0].$("#insecure-site"), "the game's page says it too");
  await saveAtTheSameMoment(pages, first, second);
});

// The keys a phone's keyboard lacks are buttons; everything else is typed into the text field
// that a tap on the screen focuses, the way a system keyboard types (an input, no key event).
const buttonOf = { "\r": "Enter", "\b": "Backspace", "\x1b": "Escape", " ": "Space" };

async function tapKey(page, key) {
  if (buttonOf[key]) {
    await page.tap(`#touch-keys button[data-key="${buttonOf[key]}"]`);
    return;
  }
  if (!(await page.evaluate(() => document.activeElement?.id === "typed"))) {
    await page.tap("#frame");
    assert.equal(await page.evaluate(() => document.activeElement?.id), "typed",
                 "a tap on the screen focuses the typed field");
  }
  await page.keyboard.sendCharacter(key);
}

test("a phone: a whole game played by taps and the typed field", { skip: inFirefox &&
     "Firefox's WebDriver BiDi emulates no touch screen" }, async t => {
  const transcript = transcriptOf(7);
  const phone = await startBrowser();  // with no scores kept, as the transcript's game had
  t.after(() => phone.close());
  const page = await phone.browser.newPage();
  page.errors = [];
  page.on("pageerror", error => page.errors.push(error.message));
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true,
                           hasTouch: true });
  await page.goto(`${shared.site.url}zarno.html?seed=7`);
  await waitForKeyRead(page, 1);

  const keys = await page.evaluate(() => [...document.querySelectorAll("#touch-keys button")]
    .map(button => ({ name: button.getAttribute("aria-label") ?? button.textContent,
                      shown: button.getBoundingClientRect().height > 0 })));
  assert.deepEqual(keys.map(key => key.name), [
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Esc", "Left arrow",
    "Up arrow", "Down arrow", "Right arrow", "Space", "Backspace", "Enter"]);
  assert.ok(keys.every(key => key.shown), "the on-screen keys are shown");
  const frameBox = () => page.evaluate(() => {
    const box = document.getElementById("frame").getBoundingClientRect();
    return { width: box.width, height: box.height, bottom: box.bottom };
  });
  assert.equal((await frameBox()).width, 390, "in portrait the screen fills the width");

  await playAlong(page, transcript, tapKey);
  assert.match(await keptScoreFile(page), /\r\nXYZ\r\n/, "the initials typed on the phone");

  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 1, isMobile: true,
                           hasTouch: true });
  await page.evaluate(() => new Promise(resolve => requestAnimationFrame(resolve)));
  const landscape = await frameBox();
  // The game's replay link, shown under the screen since the game ended, keeps its line.
  const replayLine = await page.evaluate(() =>
    document.getElementById("replay").getBoundingClientRect().height);
  assert.ok(replayLine > 0 && landscape.bottom + replayLine <= 390 + 1,
            `the replay link is shown under the screen: ${replayLine} px`);
  assert.ok(Math.abs(landscape.height + replayLine - 390) < 1,
            `in landscape the screen fills the height the replay link leaves: ${landscape.height}`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("opened as a file, a page says that it needs a web server and how to serve it", async () => {
  for (const name of ["zarno.html", "index.html"]) {
    const page = await shared.chromium.browser.newPage();
    await page.goto(pathToFileURL(join(siteDir, name)).href);
    const notice = await page.waitForSelector("#needs-server", { timeout: stepTimeoutMs });
    const text = await notice.evaluate(element => element.textContent);
    assert.match(text, /needs a web server/, name);
    assert.match(text, /cd build-web\/site && python3 -m http\.server 8000/, name);
    if (name === "zarno.html") {
      assert.deepEqual(await page.evaluate(() => ({
        closing: !document.getElementById("closing").hidden,
        screen: !document.getElementById("frame").hidden,
      })), { closing: false, screen: false }, "no failure and no black screen beside it");
    }
    await page.close();
  }
});

test("after two visits the programs start without a network, and a new build replaces the cache", async () => {
  // A site of its own, to be taken away, and a browser with nothing kept yet.
  const ownSite = await serveSite();
  const offline = await startBrowser();
  try {
    const first = await openPage(offline.browser, ownSite.url);
    const cacheNames = await first.evaluate(async () => {
      await navigator.serviceWorker.ready;
      return caches.keys();
    });
    assert.equal(cacheNames.length, 1, "one cache, of this build");

    // A new build: its worker differs, and so does its cache's name.
    const worker = readFileSync(join(siteDir, "service_worker.js"), "utf8");
    const version = worker.match(/cachePrefix \+ "([0-9a-f]+)"/)?.[1];
    assert.ok(version, "the worker names its cache after the build");
    ownSite.replace("service_worker.js", worker.replace(version, "0".repeat(version.length)));
    const after = await first.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      await new Promise(resolve => {
        if (!registration.installing) resolve();
        else registration.installing.addEventListener("statechange", event => {
          if (event.target.state === "activated") resolve();
        });
      });
      return caches.keys();
    });
    assert.deepEqual(after, ["studio-disk-" + "0".repeat(version.length)],
                     "the new build's cache, and the old one gone");
    // A later visit, which the worker serves, has it keep the rest of the site.
    await first.reload();
    assert.equal(await first.evaluate(async () => {
      const kept = StudioSite.kept();
      if (!kept) return "the page is not served by the worker";
      await kept;
      return "kept";
    }), "kept");
    await first.close();
    await ownSite.close();

    for (const { program } of startedPages()) {
      const page = await openPage(offline.browser, `${ownSite.url}${program}.html`);
      await waitForKeyRead(page, 1);
      assert.deepEqual(page.errors, [], program);
      await page.close();
    }
  } finally {
    await offline.close();
    await ownSite.close();
  }
});

// The files a page names in its <script src> and <link href>, and its program's WebAssembly.
function filesOfPage(name) {
  const html = readFileSync(join(siteDir, name), "utf8");
  const named = [...html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*\shref)="([^":?#]+)"/g)]
    .map(match => match[1]);
  const programs = named.filter(file => file === name.replace(/\.html$/, ".js"))
    .map(file => file.replace(/\.js$/, ".wasm"));
  return new Set([name, ...named, ...programs].map(file => `/${file}`));
}

test("a first visit fetches each file once, and the worker's first fill a tenth more at most", async () => {
  for (const { program } of programsWithPages()) {
    const name = `${program}.html`;
    const ownSite = await serveSite();
    const fresh = await startBrowser();
    try {
      const page = await openPage(fresh.browser, ownSite.url + name);
      await waitForKeyRead(page, 1);
      const kept = await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        if (!navigator.serviceWorker.controller)
          await new Promise(resolve => navigator.serviceWorker.addEventListener("controllerchange", resolve));
        const cache = await caches.open((await caches.keys())[0]);
        return (await cache.keys()).map(request => new URL(request.url).pathname);
      });
      const own = filesOfPage(name);
      const counts = new Map();
      for (const { path } of ownSite.requests) counts.set(path, (counts.get(path) ?? 0) + 1);
      for (const [path, count] of counts) {
        assert.ok(own.has(path) || path === "/service_worker.js", `${name}: ${path} is not the page's`);
        assert.ok(count === 1 || path === `/${name}` && count === 2, `${name}: ${path} sent ${count} times`);
      }
      const pageBytes = ownSite.requests.filter(({ path }, i) =>
        own.has(path) && ownSite.requests.findIndex(r => r.path === path) === i)
        .reduce((sum, { bytes }) => sum + bytes, 0);
      const allBytes = ownSite.requests.reduce((sum, { bytes }) => sum + bytes, 0);
      assert.ok(allBytes <= 1.1 * pageBytes, `${name}: ${allBytes} bytes in all, the page ${pageBytes}`);
      for (const path of own) {
        if (counts.has(path)) assert.ok(kept.includes(path), `${name}: ${path} is kept for offline visits`);
      }
      assert.deepEqual(page.errors, []);
    } finally {
      await fresh.close();
      await ownSite.close();
    }
  }
});
