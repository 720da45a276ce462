/*
 * Copies a backup set within one server by exporting it into a copy file among the server's
 * transferred files, importing that file under the target configuration and set name, and then
 * deleting the file. The file name is derived from the configuration and set, with characters that
 * are not allowed in file names replaced.
 */
#include "peers/console/objectmodel/set_copies.h"

#include "serverstub/nqserver.h"

namespace harrow {

std::string CopyFileName(const std::string& text) {
  // For example, configuration "cfg" and set "Daily:1" become "harrow-cfg_Daily_1.bscopy".
  std::string name = "harrow-" + text;
  for (char& c : name) {
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|' || c == '~') {
      c = '_';
    }
  }
  return name;
}

std::string SetCopyFile(const std::string& configuration, const std::string& set) {
  return CopyFileName(configuration + "_" + set + ".bscopy");
}

bool CopySetOnServer(ConnectDescr* cd, const std::string& from, const std::string& set,
                     const std::string& to, const std::string& toSet, bool replace) {
  std::string file = SetCopyFile(from, set);
  if (!nqsCopyBSFromServer(cd, (from + "\\" + set).c_str(), file.c_str(), 1, 0)) return false;
  bool copied =
      nqsCopyBSToServer(cd, (to + "\\" + toSet).c_str(), file.c_str(), replace ? 1 : 0, 0) != 0;
  // Saved before the delete, which may overwrite the stub's error text, and restored afterwards so
  // the caller sees the import's outcome.
  std::string reason = nqsGetLastError();
  // The copy file is deleted whether or not the import succeeded.
  nqsDeleteFile(cd, ("Files\\" + file).c_str());
  nqsSetLastError(reason.c_str(), nullptr);
  return copied;
}

}  // namespace harrow
