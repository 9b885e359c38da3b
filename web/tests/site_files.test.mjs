// The built site's files as a server hands them out: each .gz beside a large file holds that
// file's very bytes (a stale one would serve an old program), and goes to a browser that asks
// for gzip, with the type of the file it stands for.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { get } from "node:http";
import { join } from "node:path";
import { test } from "node:test";
import { gunzipSync } from "node:zlib";
import { serveSite, siteDir } from "./browser.mjs";

const gzipped = readdirSync(siteDir).filter(name => name.endsWith(".gz"));

test("every program's script and WebAssembly has a .gz beside it with the same bytes", () => {
  const programs = readdirSync(siteDir).filter(name => name.endsWith(".wasm"))
    .flatMap(name => [name, name.replace(/\.wasm$/, ".js")]);
  assert.ok(programs.length >= 6, `the programs: ${programs}`);
  assert.deepEqual(gzipped.map(name => name.slice(0, -3)).sort(), programs.sort());
  for (const name of gzipped) {
    assert.ok(gunzipSync(readFileSync(join(siteDir, name))).equals(
      readFileSync(join(siteDir, name.slice(0, -3)))), name);
  }
});

test("the test server sends the .gz to a browser that takes gzip, and the file to one that does not", async () => {
  const site = await serveSite();
  const fetched = (name, encodings) => new Promise((done, failed) => {
    get(site.url + name, { headers: { "Accept-Encoding": encodings } }, response => {
      const parts = [];
      response.on("data", part => parts.push(part));
      response.on("end", () => done({ headers: response.headers, body: Buffer.concat(parts) }));
    }).on("error", failed);
  });
  try {
    const zipped = await fetched("zarno.wasm", "gzip, deflate, br");
    assert.equal(zipped.headers["content-encoding"], "gzip");
    assert.equal(zipped.headers["content-type"], "application/wasm");
    assert.ok(zipped.body.equals(readFileSync(join(siteDir, "zarno.wasm.gz"))));
    const plain = await fetched("zarno.wasm", "identity");
    assert.equal(plain.headers["content-encoding"], undefined);
    assert.ok(plain.body.equals(readFileSync(join(siteDir, "zarno.wasm"))));
  } finally {
    await site.close();
  }
});
