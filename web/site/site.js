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

  // An address that is not a secure context (plain http, away from localhost) has no service
  // worker and no Web Locks: one line at the top of the page says what that costs and how to
  // serve the site so that it has them. It can be put away for the rest of the visit.
  const insecureNoticeKey = "studio-disk-insecure-notice";
  function explainInsecureSite() {
    if (location.protocol !== "http:" || window.isSecureContext) return false;
    if (sessionStorage.getItem(insecureNoticeKey) === "hidden") return false;
    const notice = document.createElement("p");
    notice.id = "insecure-site";
    notice.setAttribute("role", "note");
    notice.append(`Served by plain http from ${location.hostname}, this site cannot work offline ` +
                  "or be installed: serve it over https, or open it as localhost on the " +
                  "computer that serves it. ");
    const hide = document.createElement("button");
    hide.type = "button";
    hide.textContent = "Hide";
    hide.addEventListener("click", () => {
      sessionStorage.setItem(insecureNoticeKey, "hidden");
      notice.remove();
      window.dispatchEvent(new Event("resize"));  // a page's screen takes the line back
    });
    notice.append(hide);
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

  // ---- turns: an exclusive lock shared by the pages of this browser, held until ended. From a
  // secure origin it is a Web Lock, which the browser frees with the page. An address that is
  // not one (plain http away from localhost) has no Web Locks: there a turn is a lease in
  // IndexedDB, which the page holding it renews while it holds it, and which another page may
  // take once it has run out (a page that went without ending its turn holds the others up a few
  // seconds at most). A page ending its turn says so on a BroadcastChannel, so that one waiting
  // takes it at once; else it sleeps to the lease's end. A turn the browser refuses, or where it
  // keeps no IndexedDB, is a turn granted: the pages may then overlap, as before turns.
  const heldTurns = new Map();  // name to the function that ends the turn

  // Resolves to true once the turn is this page's, or to false when another page holds it and
  // the page would not wait.
  function takeTurn(name, wait) {
    if (heldTurns.has(name)) return Promise.resolve(true);
    const taken = navigator.locks ? lockTurn(name, wait) : leaseTurn(name, wait);
    return taken.catch(error => {
      console.warn("the pages of this browser cannot take turns:", error);
      return true;
    });
  }

  function lockTurn(name, wait) {
    return new Promise((resolve, reject) => {
      navigator.locks.request(name, wait ? {} : { ifAvailable: true }, lock => {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise(release => heldTurns.set(name, release));
      }).catch(reject);
    });
  }

  const leaseMs = 6000;
  const turnsDatabase = "studio-disk-turns", leaseStore = "leases";
  const pageId = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  const turnChannel = "BroadcastChannel" in self ? new BroadcastChannel(turnsDatabase) : null;

  function openedTurns() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(turnsDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(leaseStore);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // In one transaction, which the browser runs alone among the pages: takes or renews the lease
  // when it is free, run out or this page's (resolving to null), else resolves to the holder's.
  // With release, gives it up when it is this page's.
  async function changeLease(name, { release = false } = {}) {
    const db = await openedTurns();
    try {
      return await new Promise((resolve, reject) => {
        const transaction = db.transaction(leaseStore, "readwrite");
        const store = transaction.objectStore(leaseStore);
        let answer = null;
        const read = store.get(name);
        read.onsuccess = () => {
          const lease = read.result;
          const ours = lease?.owner === pageId;
          if (release) {
            if (ours) store.delete(name);
          } else if (!lease || ours || lease.expires <= Date.now()) {
            store.put({ owner: pageId, expires: Date.now() + leaseMs }, name);
          } else {
            answer = lease;
          }
        };
        transaction.oncomplete = () => resolve(answer);
        transaction.onerror = transaction.onabort = () => reject(transaction.error);
      });
    } finally {
      db.close();
    }
  }

  // Sleeps until a page says it ended the turn, or the holder's lease runs out.
  function leaseEnds(name, lease) {
    return new Promise(resolve => {
      const done = () => {
        clearTimeout(timer);
        turnChannel?.removeEventListener("message", onMessage);
        resolve();
      };
      const onMessage = event => { if (event.data === name) done(); };
      const timer = setTimeout(done, Math.max(0, lease.expires - Date.now()) + 50);
      turnChannel?.addEventListener("message", onMessage);
    });
  }

  async function leaseTurn(name, wait) {
    for (;;) {
      const holder = await changeLease(name);
      if (holder === null) break;
      if (!wait) return false;
      await leaseEnds(name, holder);
    }
    const renewal = setInterval(() => changeLease(name).catch(() => {}), leaseMs / 3);
    heldTurns.set(name, () => {
      clearInterval(renewal);
      changeLease(name, { release: true })
        .catch(error => console.warn("a turn could not be given up:", error))
        .finally(() => turnChannel?.postMessage(name));
    });
    return true;
  }

  function endTurn(name) {
    heldTurns.get(name)?.();
    heldTurns.delete(name);
  }

  function endAllTurns() {
    for (const name of [...heldTurns.keys()]) endTurn(name);
  }
  // A page that goes gives its turns up, so that the others need not wait for the lease's end.
  addEventListener("pagehide", endAllTurns);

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

  return { explainFilePage, explainInsecureSite, highContrast, chooseColours, offerColourChoice, keepForOffline, kept,
           readKept, writeKept, takeTurn, endTurn, endAllTurns, inTurn };
})();
