// The start page's part for the game's high scores kept in this browser: saved as a file,
// loaded from one, or cleared. Each is done in the turn the game's own saves take, so that a
// game saving in another page at that moment waits for it, and then reads what it left.
"use strict";

(() => {
  const folder = "/zarno";
  const scoreFile = `${folder}/TOPSC.dat`;
  const turn = `${folder}/TOPSC.lock`;
  const scoreFileLines = 61;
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

  // The game checks the tables and their check value when it starts; here only what is plainly
  // not a score file is refused.
  function scoreFileFault(bytes) {
    if (bytes.length > largestScoreFile) return "it is far too large";
    const lines = new TextDecoder("latin1").decode(bytes).split(/\r?\n/);
    if (lines.at(-1) === "") lines.pop();
    if (lines.length !== scoreFileLines)
      return `it has ${lines.length} lines, and a score file has ${scoreFileLines}`;
    return null;
  }

  async function importScores(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const fault = scoreFileFault(bytes);
    if (fault) {
      say(`${file.name} is not a score file of the game: ${fault}.`);
      return;
    }
    await StudioSite.inTurn(turn, () => StudioSite.writeKept(folder, new Map([[scoreFile, bytes]])));
    say(`The scores of ${file.name} are now the game's.`);
  }

  async function clearScores() {
    if (!confirm("Clear the high scores kept in this browser? The game starts again from its first tables."))
      return;
    await StudioSite.inTurn(turn, () => StudioSite.writeKept(folder, new Map([[scoreFile, null]])));
    say("The scores are cleared: the game starts again from its first tables.");
  }

  const failed = error => say(`That did not work: ${error.message ?? error}.`);
  document.getElementById("export-scores").addEventListener("click",
    () => exportScores().catch(failed));
  document.getElementById("clear-scores").addEventListener("click",
    () => clearScores().catch(failed));
  const chooser = document.getElementById("import-scores");
  chooser.addEventListener("change", () => {
    if (chooser.files.length) importScores(chooser.files[0]).catch(failed).finally(() => { chooser.value = ""; });
  });
})();
