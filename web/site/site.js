// What every page of the site shares: the notice for a page opened as a file, the service
// worker that keeps the site for offline visits, and the folders kept in the browser with the
// turns the pages of one browser take at them.
"use strict";

const StudioSite = (() => {
  // The README's command for serving the built site.
  const serveCommand = "cd build-web/site && python3 -m http.server 8000";

  // A page opened as file:// has no origin: the browser refuses it the program's .wasm and
  // IndexedDB. Says so in the page, with the command that serves the site; true when it did.
  function explainFilePage() {
    if (location.protocol !== "file:") return false;
    const notice = document.createElement("div");
    notice.id = "needs-server";
    notice.setAttribute("role", "alert");
    const heading = document.createElement("p");
    heading.textContent =
      "This page needs a web server: opened as a file, the browser will not load its program.";
    const command = document.createElement("pre");
    command.textContent = serveCommand;
    const then = document.createElement("p");
    then.append("Serve the site with the command above, then open ");
    const link = document.createElement("a");
    link.href = link.textContent = "http://localhost:8000/";
    then.append(link, ".");
    notice.append(heading, command, then);
    document.body.prepend(notice);
    return true;
  }

  // The service worker keeps every file of the site from the first visit on, so the programs
  // start without a network. Not where the browser has none (a page opened as a file).
  // A page of a later visit, which the worker serves, asks it to keep what the first visit's
  // fill left (see service_worker.js.in): kept() resolves when it has.
  let keptAll = null;
  function keepForOffline() {
    if (!("serviceWorker" in navigator) || location.protocol === "file:") return;
    navigator.serviceWorker.register("service_worker.js").catch(error =>
      console.warn("this browser keeps no copy of the site for offline visits:", error));
    const worker = navigator.serviceWorker.controller;
    if (!worker) return;
    keptAll = new Promise(resolve => navigator.serviceWorker.addEventListener("message", event => {
      if (event.data === "kept") resolve();
    }));
    worker.postMessage("keep the rest");
  }
  const kept = () => keptAll;

  // ---- folders kept in IndexedDB: one database per folder, named after its path, holding one
  // record per file under its whole path (the layout Emscripten's IDBFS writes, so that the
  // files kept by earlier builds are still found).
  const storeName = "FILE_DATA";
  const storeVersion = 21;
  const regularFile = 0o100000, fileType = 0o170000;

  function opened(folder) {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(folder, storeVersion);
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(storeName))
          db.createObjectStore(storeName).createIndex("timestamp", "timestamp", { unique: false });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  const finished = request => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

  // The files kept for a folder: a Map from each file's path to its contents (a Uint8Array).
  async function readKept(folder) {
    const db = await opened(folder);
    try {
      const store = db.transaction(storeName, "readonly").objectStore(storeName);
      const [paths, records] =
        await Promise.all([finished(store.getAllKeys()), finished(store.getAll())]);
      const files = new Map();
      paths.forEach((path, i) => {
        if ((records[i].mode & fileType) === regularFile) files.set(path, records[i].contents);
      });
      return files;
    } finally {
      db.close();
    }
  }

  // Writes the given files (a Map from path to contents, null for a file to remove) in one
  // transaction: all of them or none.
  async function writeKept(folder, changes) {
    const db = await opened(folder);
    try {
      const transaction = db.transaction(storeName, "readwrite");
      const store = transaction.objectStore(storeName);
      for (const [path, contents] of changes) {
        if (contents === null) store.delete(path);
        else store.put({ timestamp: new Date(), mode: regularFile | 0o644, contents }, path);
      }
      await new Promise((resolve, reject) => {
        transaction.oncomplete = resolve;
        transaction.onerror = transaction.onabort = () => reject(transaction.error);
      });
    } finally {
      db.close();
    }
  }

  // ---- turns: an exclusive lock shared by the pages of this browser (the Web Locks API), held
  // until ended. Without the API (a page not served from a secure origin) a turn is always
  // granted, and two pages may then overlap, as they did before.
  const heldTurns = new Map();

  // Resolves to true once the turn is this page's, or to false when another page holds it and
  // the page would not wait. A lock the browser refuses is a turn granted, as without the API.
  function takeTurn(name, wait) {
    if (!navigator.locks) return Promise.resolve(true);
    if (heldTurns.has(name)) return Promise.resolve(true);
    return new Promise(resolve => {
      navigator.locks.request(name, wait ? {} : { ifAvailable: true }, lock => {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise(release => heldTurns.set(name, release));
      }).catch(error => {
        console.warn("the pages of this browser cannot take turns:", error);
        resolve(true);
      });
    });
  }

  function endTurn(name) {
    heldTurns.get(name)?.();
    heldTurns.delete(name);
  }

  function endAllTurns() {
    for (const name of [...heldTurns.keys()]) endTurn(name);
  }

  // Runs work (an async function) in a turn, waiting for it as long as it takes.
  async function inTurn(name, work) {
    await takeTurn(name, true);
    try {
      return await work();
    } finally {
      endTurn(name);
    }
  }

  // ---- the colour choice, kept per browser: the PC's colours, or every pair of them made to
  // stand at 4.5:1 at least (console.js draws them).
  const colourKey = "studio-disk-colours";
  function highContrast() {
    try {
      return localStorage.getItem(colourKey) === "high-contrast";
    } catch {
      return false;  // a browser that keeps nothing for the site
    }
  }
  function chooseColours(high) {
    try {
      if (high) localStorage.setItem(colourKey, "high-contrast");
      else localStorage.removeItem(colourKey);
    } catch (error) {
      console.warn("this browser keeps no colour choice for the site:", error);
    }
    document.documentElement.classList.toggle("high-contrast", high);
  }
  // The checkbox of a page (or none) shows the choice and changes it; changed is called after.
  function offerColourChoice(checkbox, changed = () => {}) {
    document.documentElement.classList.toggle("high-contrast", highContrast());
    if (!checkbox) return;
    checkbox.checked = highContrast();
    checkbox.addEventListener("change", () => {
      chooseColours(checkbox.checked);
      changed();
    });
  }

  return { explainFilePage, highContrast, chooseColours, offerColourChoice, keepForOffline, kept,
           readKept, writeKept, takeTurn, endTurn, endAllTurns, inTurn };
})();
