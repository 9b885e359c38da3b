// The table of programs (programs.txt at the root of the source tree), read as the build reads
// it: one object a program, with its folder, section, manual section, menu entry and page.
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const tablePath = join(resolve(dirname(fileURLToPath(import.meta.url)), "../.."), "programs.txt");

export function programTable() {
  return readFileSync(tablePath, "utf8").split("\n")
    .filter(line => !/^\s*(#|$)/.test(line))
    .map(line => {
      const [program, folder, section, manual, desktop, page, screen] =
        line.split("|").map(field => field.trim());
      return { program, folder, section, manual: manual === "-" ? null : manual,
               desktop: desktop === "yes", page: page === "-" ? null : page, screen };
    });
}

// The programs that have a page in the web edition.
export const programsWithPages = () => programTable().filter(entry => entry.page);

// The pages a visitor starts from the start page: those of the programs with a menu entry.
export const startedPages = () => programsWithPages().filter(entry => entry.desktop);
