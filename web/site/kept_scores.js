// The start page's part for the game's high scores kept in this browser: saved as a file,
// loaded from one (once the game's own reader has read it, and with the scores it replaced kept
// for one step back), or cleared. Each is done in the turn the game's own saves take, so that a
// game saving in another page at that moment waits for it, and then reads what it left.
"use strict";

(() => {
  const folder = "/zarno";
  const scoreFile = `${folder}/TOPSC.dat`;
  const turn = `${folder}/TOPSC.lock`;
  const largestScoreFile = 64 * 1024;

  const status = document.getElementById("scores-status");
  const say = text => { status.textContent = text; };

  async function exportScores() {
    const contents = (await StudioSite.readKept(folder)).get(scoreFile);
    if (!contents) {
      say("No scores are kept in this browser yet: the game starts from its first tables.");
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([contents], { type: "text/plain" }));
    link.download = "TOPSC.dat";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    say("The scores were saved as TOPSC.dat.");
  }

  // The game's own reader, run over the file (web/score_check.cpp, a module loaded the first
  // time): resolves to { readable, message, checkFailed }.
  let checkerLoaded = null;
  function loadChecker() {
    checkerLoaded ??= new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "score_check.js";
      script.onload = resolve;
      script.onerror = () => {
        checkerLoaded = null;
        reject(new Error("the game's score file reader could not be loaded"));
      };
      document.head.append(script);
    });
    return checkerLoaded;
  }

  async function readByTheGame(bytes) {
    await loadChecker();
    return new Promise(resolve => {
      const said = [], errors = [];
      scoreCheck({
        preRun: [module => {
          module.FS.mkdir("/check");
          module.FS.writeFile("/check/TOPSC.dat", bytes);
        }],
        print: line => said.push(line),
        printErr: line => errors.push(line),
        onExit: status => resolve({
          readable: status === 0,
          // The game's advice to move the file away is for the file on a disk: here it is refused.
          message: errors.join(" ").replace(/^read [^:]*: /, "").replace(/; move the file away.*$/, ""),
          checkFailed: said.includes("check failed"),
        }),
      });
    });
  }

  // The scores a load replaced, kept so that one step puts them back (null: there were none).
  const replacedKey = "studio-disk-replaced-scores";
  const asText = bytes => Array.from(bytes, byte => String.fromCharCode(byte)).join("");
  const asBytes = text => Uint8Array.from(text, ch => ch.charCodeAt(0));
  const undo = document.getElementById("undo-import");
  function replacedScores() {
    const kept = localStorage.getItem(replacedKey);
    return kept === null ? undefined : JSON.parse(kept);
  }
  function showUndo() { undo.hidden = replacedScores() === undefined; }

  async function importScores(file) {
    if (file.size > largestScoreFile) {
      say(`${file.name} is not a score file of the game: it is far too large.`);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const read = await readByTheGame(bytes);
    if (!read.readable) {
      say(`${file.name} is not a score file the game can read: ${read.message}.`);
      return;
    }
    const kept = (await StudioSite.readKept(folder)).get(scoreFile);
    const doubt = read.checkFailed
      ? ` Its check value does not agree with its tables, as when a file was edited by hand: the ` +
        `game will keep them, and go on marking the file as failed.` : "";
    if (kept && !confirm(`Replace the high scores kept in this browser with those of ` +
                         `${file.name}?${doubt} "Put back the scores replaced" brings the ` +
                         `present ones back.`)) {
      say("The scores kept in this browser are unchanged.");
      return;
    }
    await StudioSite.inTurn(turn, async () => {
      const before = (await StudioSite.readKept(folder)).get(scoreFile);
      localStorage.setItem(replacedKey, JSON.stringify(before ? asText(before) : null));
      await StudioSite.writeKept(folder, new Map([[scoreFile, bytes]]));
    });
    showUndo();
    say(`The scores of ${file.name} are now the game's.${read.checkFailed ? doubt : ""}`);
  }

  async function putBack() {
    const replaced = replacedScores();
    if (replaced === undefined) return;
    await StudioSite.inTurn(turn, () =>
      StudioSite.writeKept(folder, new Map([[scoreFile, replaced === null ? null : asBytes(replaced)]])));
    localStorage.removeItem(replacedKey);
    showUndo();
    say(replaced === null ? "The scores loaded are taken away: the game starts again from its first tables."
                          : "The scores replaced are the game's again.");
  }

  async function clearScores() {
    if (!confirm("Clear the high scores kept in this browser? The game starts again from its first tables."))
      return;
    await StudioSite.inTurn(turn, () => StudioSite.writeKept(folder, new Map([[scoreFile, null]])));
    localStorage.removeItem(replacedKey);
    showUndo();
    say("The scores are cleared: the game starts again from its first tables.");
  }

  const failed = error => say(`That did not work: ${error.message ?? error}.`);
  document.getElementById("export-scores").addEventListener("click",
    () => exportScores().catch(failed));
  document.getElementById("clear-scores").addEventListener("click",
    () => clearScores().catch(failed));
  undo.addEventListener("click", () => putBack().catch(failed));
  showUndo();
  const chooser = document.getElementById("import-scores");
  chooser.addEventListener("change", () => {
    if (chooser.files.length) importScores(chooser.files[0]).catch(failed).finally(() => { chooser.value = ""; });
  });
})();
