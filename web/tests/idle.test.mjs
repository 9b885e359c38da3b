// A program waiting for a key leaves the page at rest: no timer and no frame wakes the main
// thread, as a terminal program waiting in poll() takes no processor time. Measured at the
// launcher's menu and at the survey's prompts: its first prompt, its title with a blinking
// prompt, and a field of its form.
import assert from "node:assert/strict";
import { test } from "node:test";
import { inFirefox, siteAndBrowserForTests } from "./browser.mjs";
import { copy, intro, Reader, text, trimmed } from "./survey_reader.mjs";

const shared = siteAndBrowserForTests();

// Counts, in every document of the page, the timers and animation frames that run.
function countWakes() {
  const wakes = { timers: 0, frames: 0 };
  window.pageWakes = wakes;
  const counted = (original, kind) => (callback, ...rest) =>
    original((...args) => { ++wakes[kind]; return callback(...args); }, ...rest);
  window.setTimeout = counted(window.setTimeout.bind(window), "timers");
  window.setInterval = counted(window.setInterval.bind(window), "timers");
  window.requestAnimationFrame = counted(window.requestAnimationFrame.bind(window), "frames");
}

const restSeconds = 3;

// The seconds the main thread has spent in tasks so far, as Chromium counts them; Firefox's
// WebDriver BiDi has no such figure, and there only the wakes are counted.
async function taskClock(page) {
  if (inFirefox) return { seconds: async () => NaN, detach: async () => {} };
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  return {
    seconds: async () => (await session.send("Performance.getMetrics")).metrics
      .find(m => m.name === "TaskDuration").value,
    detach: () => session.detach(),
  };
}

// What wakes the page while the program waits this long at a prompt, and how busy its main
// thread is: the share of the time spent in tasks.
async function atRest(page) {
  const clock = await taskClock(page);
  const taskSeconds = clock.seconds;
  const wakes = () => page.evaluate(() => ({ ...window.pageWakes }));
  const busyBefore = await taskSeconds(), wakesBefore = await wakes();
  await new Promise(resolve => setTimeout(resolve, restSeconds * 1000));
  const wakesAfter = await wakes(), busyAfter = await taskSeconds();
  await clock.detach();
  return {
    timers: wakesAfter.timers - wakesBefore.timers,
    frames: wakesAfter.frames - wakesBefore.frames,
    waiting: await page.evaluate(() => StudioPage.state.waitingForKey),
    busy: (busyAfter - busyBefore) / restSeconds,
  };
}

test("at a prompt the main thread sleeps until a key comes", async t => {
  const page = await shared.chromium.browser.newPage();
  await page.evaluateOnNewDocument(countWakes);
  await page.goto(`${shared.site.url}RDQINTRO.html`);
  const reader = new Reader(page);
  const prompts = [];
  const measure = async where => {
    const rest = await atRest(page);
    const busy = Number.isNaN(rest.busy) ? "not measured" : `${(100 * rest.busy).toFixed(2)} %`;
    t.diagnostic(`${where}: main thread busy ${busy} of ${restSeconds} s, ` +
                 `${rest.timers} timers, ${rest.frames} frames`);
    prompts.push([where, rest]);
  };
  await reader.waitFor(["Enter Selection"]);
  await measure("the launcher's menu");
  await reader.typeText("4");
  await reader.press(["_".repeat(63)], "x");
  await reader.press([trimmed(intro[0])], "x");
  await reader.press([trimmed(intro[9])], "x");
  await reader.press([trimmed(intro[18])], "x");
  await reader.waitFor([text(33), "HOW LONG IT TAKES"]);
  await measure("the survey's first prompt");
  await reader.typeText("x");
  await reader.waitFor([trimmed(copy[0]), trimmed(copy[5])]);
  await measure("the survey's title, its prompt blinking");
  await reader.typeText("x");
  await reader.waitFor([text(0)]);
  await measure("the survey form's first field");
  // Nothing may wake a page that waits for a key: no timer, no animation frame (a blink
  // animated on the main thread instead of by the compositor shows up as one or the other). The busy
  // share is a figure for the reader of the log, not a bound: it grows with the machine's load.
  for (const [where, rest] of prompts)
    assert.deepEqual({ timers: rest.timers, frames: rest.frames, waiting: rest.waiting },
                     { timers: 0, frames: 0, waiting: true }, where);
  await page.close();
});
