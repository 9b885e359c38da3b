// What a visitor downloads for each page of the web edition, raw and gzipped (level 9, as the
// build's .gz files beside them): the page, its program's script and WebAssembly, and the
// console's script and style sheet that every program page loads.
//
//   node bench/web/page_sizes.mjs [site folder]     (default build-web/site, after the web build)
import { existsSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.argv[2] ?? join(sourceDir, "build-web/site");
const shared = ["console.js", "console.css"];
const pages = {
  "index.html": ["index.html"],
  "zarno.html": ["zarno.html", "zarno.js", "zarno.wasm", ...shared],
  "RDQINTRO.html": ["RDQINTRO.html", "RDQINTRO.js", "RDQINTRO.wasm", ...shared],
  "QSTNR1.html": ["QSTNR1.html", "QSTNR1.js", "QSTNR1.wasm", ...shared],
};

const sizeOf = name => {
  const bytes = readFileSync(join(site, name));
  return { raw: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
};
const column = (value, width) => String(value).padStart(width);

for (const [page, files] of Object.entries(pages)) {
  const sizes = files.filter(name => existsSync(join(site, name))).map(name => [name, sizeOf(name)]);
  const raw = sizes.reduce((sum, [, size]) => sum + size.raw, 0);
  const gzipped = sizes.reduce((sum, [, size]) => sum + size.gzipped, 0);
  console.log(`${page.padEnd(14)} ${column(raw, 9)} bytes, ${column(gzipped, 9)} gzipped`);
  for (const [name, size] of sizes)
    console.log(`  ${name.padEnd(14)} ${column(size.raw, 7)} bytes, ${column(size.gzipped, 7)} gzipped`);
}
