// The folder a program in the page runs in: the data files packed into the page are laid out
// there, and for a program whose files must last (the game's score file) the folder lives in
// the browser's IndexedDB, so that it survives a reload.
#pragma once

#include <string>

namespace web {

enum class Storage {
  for_this_visit,   // memory only: gone when the page is left
  kept_in_browser,  // IndexedDB: what the program writes is there on the next visit
};

// Makes the folder, fills it from IndexedDB (kept_in_browser) and from the packed data files,
// and makes it the current folder. The packed files are always laid out fresh, so a new build's
// data replaces the old. Returns the reason on failure.
std::string prepare_folder(const std::string& program, Storage storage);

// Writes what this page changed in the folder back to IndexedDB (nothing for a folder for this
// visit); what other pages kept meanwhile stays.
void keep_files();

}  // namespace web
