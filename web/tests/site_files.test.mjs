// The built site's files as a server hands them out: each .gz and .br beside a file holds that
// file's very bytes (a stale one would serve an old program), every file but the pictures has
// both, and they go to a browser that asks for them, with the type of the file they stand for.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { get } from "node:http";
import { extname, join } from "node:path";
import { test } from "node:test";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { serveSite, siteDir } from "./browser.mjs";

const compressed = { ".gz": gunzipSync, ".br": brotliDecompressSync };

test("every file of the site but the pictures has a .gz and a .br beside it with the same bytes", () => {
  const names = readdirSync(siteDir);
  const files = names.filter(name => !(extname(name) in compressed));
  const texts = files.filter(name => extname(name) !== ".png");
  assert.ok(texts.some(name => name.endsWith(".wasm")) && texts.includes("console.js") &&
            texts.includes("service_worker.js"), `the site: ${texts}`);
  for (const [suffix, expand] of Object.entries(compressed)) {
    const beside = names.filter(name => name.endsWith(suffix)).map(name => name.slice(0, -3));
    assert.deepEqual(beside.sort(), texts.sort(), `the ${suffix} files`);
    for (const name of beside) {
      assert.ok(expand(readFileSync(join(siteDir, name + suffix))).equals(
        readFileSync(join(siteDir, name))), name + suffix);
    }
  }
});

test("the test server sends the .br or .gz to a browser that takes it, and the file to one that does not", async () => {
  const site = await serveSite();
  const fetched = (name, encodings) => new Promise((done, failed) => {
    get(site.url + name, { headers: { "Accept-Encoding": encodings } }, response => {
      const parts = [];
      response.on("data", part => parts.push(part));
      response.on("end", () => done({ headers: response.headers, body: Buffer.concat(parts) }));
    }).on("error", failed);
  });
  try {
    const brotli = await fetched("zarno.wasm", "gzip, deflate, br");
    assert.equal(brotli.headers["content-encoding"], "br");
    assert.equal(brotli.headers["content-type"], "application/wasm");
    assert.ok(brotli.body.equals(readFileSync(join(siteDir, "zarno.wasm.br"))));
    const zipped = await fetched("console.js", "gzip, deflate");
    assert.equal(zipped.headers["content-encoding"], "gzip");
    assert.equal(zipped.headers["content-type"], "text/javascript");
    assert.ok(zipped.body.equals(readFileSync(join(siteDir, "console.js.gz"))));
    const plain = await fetched("zarno.wasm", "identity");
    assert.equal(plain.headers["content-encoding"], undefined);
    assert.ok(plain.body.equals(readFileSync(join(siteDir, "zarno.wasm"))));
  } finally {
    await site.close();
  }
});
