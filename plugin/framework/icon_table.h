// The icon table: 43 icon files by index (the index is the icon number of GetIcon and
// the list cells), loaded once per process from "<install folder>/html/graphics".
#pragma once

#include <string>

class COstrelTreeListItem;

constexpr int kIconCount = 43;

// The file name of icon `index` ("" outside 0..42).
const char* IconFileName(int index);
// The index of the icon file `name` (case-insensitive); 0 when there is none.
int IconIndex(const std::string& name);
// The loaded picture of icon `index`: its full path, "" when the file could not be
// read. Loads the whole table on first use.
const std::string& IconPicture(int index);
// Hands every loaded icon to the host's small and large image lists at its index.
void AddIconsToHost(COstrelTreeListItem& node);

// Forgets the loaded table so that the next use loads it again (tests only).
void ResetIconTableForTest();
