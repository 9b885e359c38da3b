// The colours of whole played games and a whole survey, screen by screen, as axe judges them:
// in the high-contrast choice nothing at all is found; in the PC's colours, the default, only
// text whose colour pair stands below 4.5:1, and exactly the pairs the README lists.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { test } from "node:test";
import {
  gameFolder, nativeTranscript, siteAndBrowserForTests, sourceDir, typeKey, waitForKeyRead,
} from "./browser.mjs";
import { Reader, throughTheFlashTest, throughThePassages, throughTheReport } from "./survey_reader.mjs";

const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
const seeds = [7, 8, 9];
const shared = siteAndBrowserForTests();

// The pairs the README lists under its heading for them, as "foreground on background" numbers.
function pairsInReadme() {
  const readme = readFileSync(join(sourceDir, "README.md"), "utf8");
  const section = readme.split(/^#+ /m).find(part => part.startsWith("Colour pairs below 4.5:1"));
  assert.ok(section, "the README's section of the colour pairs");
  return new Set([...section.matchAll(/`(\d+) on (\d+)`/g)].map(match => `${match[1]} on ${match[2]}`));
}

// What axe finds on the page as it stands: the colour pairs of the text below 4.5:1 (each as
// the program's colour numbers), and every other finding as a line.
async function findings(page) {
  if (!(await page.evaluate(() => typeof axe !== "undefined"))) await page.addScriptTag({ path: axePath });
  return page.evaluate(async () => {
    const { violations } = await axe.run(document);
    const pairs = [], others = [];
    for (const violation of violations) {
      for (const node of violation.nodes) {
        const run = document.querySelector(node.target.join(" "))?.closest("#screen .row > span");
        const [f, b] = run ? run.className.split(" ") : [];
        if (violation.id === "color-contrast" && f && b)
          pairs.push(`${f.slice(1)} on ${b.slice(1)}`);
        else others.push(`${violation.id}: ${node.target.join(" ")}`);
      }
    }
    return { pairs, others };
  });
}

// A page of its own browser context, so that the game starts with no kept scores, in a colour
// choice.
async function pageInChoice(highContrast) {
  const context = await shared.chromium.browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", error => page.errors.push(error.message));
  await page.setViewport({ width: 960, height: 720 });
  await page.goto(shared.site.url);
  await page.evaluate(high => StudioSite.chooseColours(high), highContrast);
  return { page, close: () => context.close() };
}

// Runs walk over a page, with axe at each screen; resolves to the pairs found and the rest.
async function walkWithAxe(highContrast, url, walk) {
  const { page, close } = await pageInChoice(highContrast);
  const found = { pairs: new Set(), others: [], screens: 0 };
  const look = async () => {
    const { pairs, others } = await findings(page);
    for (const pair of pairs) found.pairs.add(pair);
    found.others.push(...others);
    ++found.screens;
  };
  try {
    await page.goto(url);
    await walk(page, look);
    await look();  // the closing screen or the end menu
    assert.deepEqual(page.errors, [], url);
  } finally {
    await close();
  }
  return found;
}

// A whole game by the keys of the same game on the scripted console, axe at every key read.
function playedGame(seed) {
  const folder = gameFolder();
  shared.folders.push(folder);
  const transcript = nativeTranscript(folder, seed);
  return async (page, look) => {
    for (let i = 0; i < transcript.steps.length; ++i) {
      await waitForKeyRead(page, i + 1);
      await look();
      if (transcript.steps[i].key) await typeKey(page, transcript.steps[i].key);
    }
  };
}

// A whole survey from the launcher's page, axe at every new screen.
const takenSurvey = ["RDQINTRO.html", async (page, look) => {
  const reader = new Reader(page, { onScreen: look });
  await throughTheFlashTest(page, reader);
  await throughThePassages(page, reader);
  await throughTheReport(page, reader);
}];

async function everyScreen(highContrast) {
  const walks = [...seeds.map(seed => [`zarno.html?seed=${seed}`, playedGame(seed)]), takenSurvey];
  const all = { pairs: new Set(), others: [], screens: 0 };
  for (const [path, walk] of walks) {
    const found = await walkWithAxe(highContrast, shared.site.url + path, walk);
    assert.ok(found.screens > 20, `${path}: ${found.screens} screens looked at`);
    for (const pair of found.pairs) all.pairs.add(pair);
    all.others.push(...found.others.map(line => `${path}: ${line}`));
    all.screens += found.screens;
  }
  return all;
}

test("in the high-contrast choice axe finds nothing on any screen of three games and a survey", async t => {
  const found = await everyScreen(true);
  t.diagnostic(`${found.screens} screens`);
  assert.deepEqual([...found.pairs], [], "no colour pair below 4.5:1");
  assert.deepEqual(found.others, []);
});

test("in the PC's colours axe finds only the colour pairs the README lists", async t => {
  const found = await everyScreen(false);
  t.diagnostic(`${found.screens} screens; pairs below 4.5:1: ${[...found.pairs].sort().join(", ")}`);
  assert.deepEqual(found.others, [], "nothing but the colour pairs");
  assert.deepEqual([...found.pairs].sort(), [...pairsInReadme()].sort());
});
