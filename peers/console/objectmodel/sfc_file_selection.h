// What a backup set selects: folders (each with whether its subfolders
// are searched, and for a selection by name the files in it) and wildcards.
#pragma once

#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_collection.h"

class SFC_EXPORT SFCPathSpec : public SFCObject {
 public:
  SFCPathSpec(const std::string& path, int searchSubfolders)
      : path_(path), subfolders_(searchSubfolders != 0 ? 1 : 0) {}

  // The name a collection knows it by: the path.
  const std::string& GetName() const { return path_; }
  const std::string& GetPath() const { return path_; }
  int GetSearchSubfolders() const { return subfolders_; }
  void SetSearchSubfolders(int on) { subfolders_ = on != 0 ? 1 : 0; }

  void AddFileName(const std::string& name) { files_.push_back(name); }
  // Starts the walk of the file names again.
  void SetListStart() { next_ = 0; }
  // The next file name into `name`: 1, or 0 after the last.
  int GetNextFileName(std::string& name);
  const std::vector<std::string>& FileNames() const { return files_; }

 private:
  std::string path_;
  int subfolders_;
  std::vector<std::string> files_;
  size_t next_ = 0;
};

// A wildcard: its name (the first text), a folder, the pattern, a special folder the
// folder is relative to ("" none) and a flag (1: subfolders too).
class SFC_EXPORT SFCWildCard : public SFCObject {
 public:
  SFCWildCard(const std::string& name, const std::string& folder, const std::string& pattern,
              const std::string& specialFolder, int flag)
      : texts_{name, folder, pattern, specialFolder}, flag_(flag) {}

  const std::string& GetName() const { return texts_[0]; }
  const std::string& GetFolder() const { return texts_[1]; }
  const std::string& GetPattern() const { return texts_[2]; }
  const std::string& GetSpecialFolder() const { return texts_[3]; }
  int GetFlag() const { return flag_; }

 private:
  std::string texts_[4];
  int flag_;
};

using SFCPathSpecs = SFCCollection<SFCPathSpec>;
using SFCWildCards = SFCCollection<SFCWildCard>;

// Copies every item of `from` into `to` (emptied first).
template <class T>
void SFCCopyCollection(const SFCCollection<T>& from, SFCCollection<T>& to) {
  to.Clear();
  for (int i = 0; i < from.GetCount(); ++i) to.Add(new T(*from.GetItemAt(i)));
}
