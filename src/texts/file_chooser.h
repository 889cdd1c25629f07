// The scrolling list of the files that match fileMask, used by every file dialogue of the
// texts: the current name in row 12 between arrows, up to ten names above and below it.
#pragma once

#include <string>
#include <string_view>

constexpr int fileListSlots = 512;   // names the list holds; more matches are left out
constexpr int fileNameColumns = 12;  // a longer name is shown cut, and used whole

// Sets fileName to the current name when Enter is pressed. Esc, or no matching file, sets
// fileStatus to 1 (and lastKey to Esc when nothing matched); otherwise fileStatus is left as
// it was, so callers set it to 0 first. Draws over the work window without clearing it.
void chooseFile();

// A file name as the screen shows it: CP437, cut to width columns.
std::string shownFileName(std::string_view storedName, std::size_t width);
