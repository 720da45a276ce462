/*
 * Maps icon numbers to file names in kIconFiles and resolves each name to a full path under the
 * install folder's html/graphics directory. LoadOnce fills the process-wide LoadedIcons table on
 * the first call of IconPicture or AddIconsToHost, reading Settings().installFolder at that
 * moment. A later change of folder takes effect only after ResetIconTableForTest empties the
 * table. Indices outside 0..kIconCount-1 give an empty result instead of reaching the arrays.
 */
#include "plugin/framework/icon_table.h"

#include <strings.h>

#include <array>
#include <fstream>

#include "peers/console/host/node.h"
#include "plugin/framework/plugin_settings.h"

namespace {

// The position in this array is the icon number. Timer2.ico appears at 21 and again at 24 to 27,
// so IconIndex maps that name to 21.
const char* const kIconFiles[kIconCount] = {
    "Pelloric server.ico", "genericfolder.ico", "cp_ctrpanel.ico", "generic_.ico",
    "cp_inventory.ico", "area_folder.ico", "Tools1.ico", "Runner.ico", "Backup1.ico",
    "Books5.ico", "network_icon_01.ico", "Network3.ico", "Report.ico", "Unit_computer.ico",
    "Drive-b1.ico", "Backup2.ico", "Synchro.ico", "Connect.ico", "Tools2.ico", "Tools3.ico",
    "Undel.ico", "Timer2.ico", "Unit_user.ico", "Lockup.ico", "Timer2.ico", "Timer2.ico",
    "Timer2.ico", "Timer2.ico", "stop.ico", "info.ico", "warning.ico", "Delete.ico", "Pc3.ico",
    "Dirtree2.ico", "Pc6.ico", "Folder_jobs.ico", "Arrow6a.ico", "rwserver.ico",
    "rwserverLock.ico", "Pelloric client.ico", "user_moved.ico", "Books6.ico", "Tape.ico",
};

struct LoadedIcons {
  bool loaded = false;
  std::array<std::string, kIconCount> pictures;
};

LoadedIcons& Icons() {
  static LoadedIcons icons;
  return icons;
}

// A picture counts as loaded when its file can be opened and is not empty.
std::string LoadPicture(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // With ios::ate the stream opens at the end, so tellg is the file size. A missing file fails the
  // stream and a zero-byte file gives 0; both give an empty string. Only the path is kept, not the
  // file's bytes.
  return file && file.tellg() > 0 ? path : "";
}

void LoadOnce() {
  LoadedIcons& icons = Icons();
  if (icons.loaded) return;
  std::string folder = Settings().installFolder + "/html/graphics/";
  for (int i = 0; i < kIconCount; ++i) icons.pictures[i] = LoadPicture(folder + kIconFiles[i]);
  icons.loaded = true;
}

}  // namespace

const char* IconFileName(int index) {
  return index >= 0 && index < kIconCount ? kIconFiles[index] : "";
}

int IconIndex(const std::string& name) {
  for (int i = 0; i < kIconCount; ++i) {
    if (strcasecmp(kIconFiles[i], name.c_str()) == 0) return i;
  }
  // An unknown name gives 0, which is also the index of the first entry.
  return 0;
}

const std::string& IconPicture(int index) {
  static const std::string kNone;
  LoadOnce();
  return index >= 0 && index < kIconCount ? Icons().pictures[index] : kNone;
}

void AddIconsToHost(COstrelTreeListItem& node) {
  LoadOnce();
  for (int i = 0; i < kIconCount; ++i) {
    const std::string& picture = Icons().pictures[i];
    // Skipping an unloaded entry leaves whatever the host's image lists already hold at that
    // index.
    if (picture.empty()) continue;
    node.ModifyImageList(16, i, picture);
    node.ModifyImageList(32, i, picture);
  }
}

void ResetIconTableForTest() { Icons() = LoadedIcons{}; }
