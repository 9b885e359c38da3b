// What a visitor downloads for each page of the web edition, raw and gzipped (level 9, as the
// build's .gz files beside the large ones): the page, what it names in its <script src> and
// <link href> (scripts, style sheet, icon, manifest), and the WebAssembly of its program. The
// service worker, once installed, fetches the rest of the site in the background; not counted.
//
//   node bench/web/page_sizes.mjs [site folder]     (default build-web/site, after the web build)
import { existsSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { programsWithPages } from "../../web/tests/program_table.mjs";

const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.argv[2] ?? join(sourceDir, "build-web/site");
const pages = ["index.html", ...programsWithPages().map(({ program }) => `${program}.html`)];

// The site's own files a page loads, in the order it names them.
function filesOf(page) {
  const html = readFileSync(join(site, page), "utf8");
  const named = [...html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*\shref)="([^":?#]+)"/g)]
    .map(match => match[1]);
  const programs = named.filter(name => name.endsWith(".js"))
    .map(name => name.replace(/\.js$/, ".wasm"));
  return [page, ...new Set([...named, ...programs])].filter(name => existsSync(join(site, name)));
}

const sizeOf = name => {
  const bytes = readFileSync(join(site, name));
  return { raw: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
};
const column = (value, width) => String(value).padStart(width);

for (const page of pages) {
  const sizes = filesOf(page).map(name => [name, sizeOf(name)]);
  const raw = sizes.reduce((sum, [, size]) => sum + size.raw, 0);
  const gzipped = sizes.reduce((sum, [, size]) => sum + size.gzipped, 0);
  console.log(`${page.padEnd(18)} ${column(raw, 8)} bytes, ${column(gzipped, 7)} gzipped`);
  for (const [name, size] of sizes)
    console.log(`  ${name.padEnd(16)} ${column(size.raw, 8)} bytes, ${column(size.gzipped, 7)} gzipped`);
}
