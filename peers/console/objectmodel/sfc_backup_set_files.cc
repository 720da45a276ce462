// The file selection of a backup set: read from the set's lists on the server the
// first time it is asked for, held here while it is edited, written whole by Save.
#include <memory>

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/stub_call.h"

namespace {

// The lists of a set hold at most this many entries: the walk of a misbehaving server
// ends.
constexpr int kMaxEntries = 100000;

// Application-list entries that hold the by-type selection's file types.
constexpr char kTypeEntry[] = "filetype";
constexpr char kOtherTypeEntry[] = "filetype2";

using WildCardReader = int (*)(ConnectDescr*, char*, char*, char*, char*, int*);

// Reads at most `count` wildcards, and never more than kMaxEntries, stopping early when `next`
// reports no more. Each one becomes an SFCWildCard that `into` takes over, and one the list
// refuses is freed here.
void ReadWildCards(ConnectDescr* cd, int count, WildCardReader next, SFCWildCards& into) {
  for (int i = 0; i < count && i < kMaxEntries; ++i) {
    char t[4][1024] = {};
    int flag = 0;
    if (!next(cd, t[0], t[1], t[2], t[3], &flag)) break;
    auto* wildcard = new SFCWildCard(t[0], t[1], t[2], t[3], flag);
    if (!into.Add(wildcard)) delete wildcard;  // a second of the same name: the first counts
  }
}

using WildCardWriter = void (*)(ConnectDescr*, const char*, const char*, const char*, const char*,
                                int);

// Sends every wildcard of `list`, in list order, through `add`. The writer returns nothing, so a
// failure shows only in the client stub's last error.
void WriteWildCards(ConnectDescr* cd, const SFCWildCards& list, WildCardWriter add) {
  for (int i = 0; i < list.GetCount(); ++i) {
    const SFCWildCard* w = list.GetItemAt(i);
    add(cd, w->GetName().c_str(), w->GetFolder().c_str(), w->GetPattern().c_str(),
        w->GetSpecialFolder().c_str(), w->GetFlag());
  }
}

}  // namespace

// Hands out the stored file names one per call, in order, by advancing next_; returns 0 once all
// have been given.
int SFCPathSpec::GetNextFileName(std::string& name) {
  if (next_ >= files_.size()) return 0;
  name = files_[next_++];
  return 1;
}

// Loads the set's profile on the client stub and fills a fresh Selection in the order the stub
// serves it: application list, type folders, named-file folders, then included and excluded
// wildcards. files_ is replaced only at the end, so if the profile read fails the held selection
// stays as it was.
int SFCBackupSet::ReadSelection(ConnectDescr* cd) {
  auto read = std::make_unique<Selection>();
  std::string configuration = Configuration();
  if (!nqcReadSaveSetProfile(cd, configuration.c_str(), storedName_.c_str())) return 0;
  int apps = nqcGetSaveSetAppListSize(cd);
  for (int i = 0; i < apps && i < kMaxEntries; ++i) {
    char t1[1024] = {}, t2[1024] = {};
    if (!nqcGetSaveSetNextAppList(cd, t1, t2)) break;
    // Entries named kTypeEntry or kOtherTypeEntry carry file types rather than applications. For
    // example, ("filetype2", t2) adds t2 to otherTypes, while any other first text keeps the pair
    // as an application.
    if (std::string(t1) == kTypeEntry) {
      read->types.push_back(t2);
    } else if (std::string(t1) == kOtherTypeEntry) {
      read->otherTypes.push_back(t2);
    } else {
      read->apps.emplace_back(t1, t2);
    }
  }
  char path[1024] = {};
  int v1 = 0, v2 = 0;
  for (int i = 0; i < kMaxEntries && nqcGetSaveSetNextExtensionPathList(cd, path, &v1); ++i) {
    auto folder = std::make_unique<SFCPathSpec>(path, v1);
    // The collection owns the folder only when Add accepts it; a refused folder is freed by the
    // unique_ptr.
    if (read->typePaths.Add(folder.get())) folder.release();
  }
  // Each named-file folder is followed by its own file names, which the inner loop drains before
  // the next folder is asked for.
  for (int i = 0; i < kMaxEntries && nqcGetSaveSetNextFilesPath(cd, path, &v1, &v2); ++i) {
    auto folder = std::make_unique<SFCPathSpec>(path, v1);
    char name[1024] = {}, t2[1024] = {}, t3[1024] = {};
    unsigned long value = 0;
    for (int k = 0; k < kMaxEntries && nqcGetSaveSetNextFilesPathFile(cd, name, t2, t3, &value);
         ++k) {
      folder->AddFileName(name);
    }
    // A refused folder is freed here together with the names read into it.
    if (read->namePaths.Add(folder.get())) folder.release();
  }
  ReadWildCards(cd, nqcGetNumBackupSetIncWildCard(cd), nqcGetNextBackupSetIncWildCard,
                read->included);
  ReadWildCards(cd, nqcGetNumBackupSetExcWildCard(cd), nqcGetNextBackupSetExcWildCard,
                read->excluded);
  files_ = std::move(read);
  return 1;
}

// Writes the held selection into a profile the caller has just initialised; files_ must be set.
// The order is apps, types, other types, type folders, named folders each followed by their files,
// then included and excluded wildcards. The caller writes the profile itself.
void SFCBackupSet::WriteSelection(ConnectDescr* cd) const {
  for (const auto& [t1, t2] : files_->apps) nqcAddSaveSetNextAppList(cd, t1.c_str(), t2.c_str());
  for (const std::string& type : files_->types) nqcAddSaveSetNextAppList(cd, kTypeEntry, type.c_str());
  for (const std::string& type : files_->otherTypes) {
    nqcAddSaveSetNextAppList(cd, kOtherTypeEntry, type.c_str());
  }
  for (int i = 0; i < files_->typePaths.GetCount(); ++i) {
    const SFCPathSpec* folder = files_->typePaths.GetItemAt(i);
    nqcAddSaveSetNextExtensionPathList(cd, folder->GetPath().c_str(), folder->GetSearchSubfolders(), 0);
  }
  for (int i = 0; i < files_->namePaths.GetCount(); ++i) {
    const SFCPathSpec* folder = files_->namePaths.GetItemAt(i);
    nqcAddSaveSetNextFilesPathList(cd, folder->GetPath().c_str(), folder->GetSearchSubfolders(), 0, 0);
    for (const std::string& name : folder->FileNames()) {
      nqcSetSaveSetNextFilesPathFile(cd, name.c_str(), 0, 0, 0);
    }
  }
  WriteWildCards(cd, files_->included, nqcAddNextBackupSetIncWildCard);
  WriteWildCards(cd, files_->excluded, nqcAddNextBackupSetExcWildCard);
}

// Reads the selection from the server at most once. A set with no stored name has nothing there to
// read, and after one successful read gotData_ stops further reads. Every Get and Set below passes
// through here, so the first edit of a stored set starts from the server's contents.
int SFCBackupSet::EnsureSelection() {
  if (gotData_ || storedName_.empty()) {
    gotData_ = true;  // a new set's selection is whatever is set here
    return 1;
  }
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kClient,
                              [&](ConnectDescr* cd) { return ReadSelection(cd); });
  if (ok) gotData_ = true;
  return ok;
}

int SFCBackupSet::GetFilesByName(SFCPathSpecs& paths, SFCWildCards& excluded) {
  if (!EnsureSelection()) return 0;
  SFCCopyCollection(files_->namePaths, paths);
  SFCCopyCollection(files_->excluded, excluded);
  return 1;
}

// The excluded wildcards belong to all three kinds of selection, so setting them through one kind
// also changes what the other two return.
int SFCBackupSet::SetFilesByName(const SFCPathSpecs& paths, const SFCWildCards& excluded) {
  if (!EnsureSelection()) return 0;
  SFCCopyCollection(paths, files_->namePaths);
  SFCCopyCollection(excluded, files_->excluded);
  return 1;
}

int SFCBackupSet::GetFilesByType(std::vector<std::string>& types,
                                 std::vector<std::string>& otherTypes, SFCPathSpecs& paths,
                                 SFCWildCards& excluded) {
  if (!EnsureSelection()) return 0;
  types = files_->types;
  otherTypes = files_->otherTypes;
  SFCCopyCollection(files_->typePaths, paths);
  SFCCopyCollection(files_->excluded, excluded);
  return 1;
}

int SFCBackupSet::SetFilesByType(const std::vector<std::string>& types,
                                  const std::vector<std::string>& otherTypes,
                                  const SFCPathSpecs& paths, const SFCWildCards& excluded) {
  if (!EnsureSelection()) return 0;
  files_->types = types;
  files_->otherTypes = otherTypes;
  SFCCopyCollection(paths, files_->typePaths);
  SFCCopyCollection(excluded, files_->excluded);
  return 1;
}

int SFCBackupSet::GetFilesByWildCard(SFCWildCards& included, SFCWildCards& excluded) {
  if (!EnsureSelection()) return 0;
  SFCCopyCollection(files_->included, included);
  SFCCopyCollection(files_->excluded, excluded);
  return 1;
}

int SFCBackupSet::SetFilesByWildCard(const SFCWildCards& included, const SFCWildCards& excluded) {
  if (!EnsureSelection()) return 0;
  SFCCopyCollection(included, files_->included);
  SFCCopyCollection(excluded, files_->excluded);
  return 1;
}

// Clearing the flag discards the held selection; the next Get or Set of a stored set then reads it
// again from the server.
void SFCBackupSet::SetGotData(int got) {
  gotData_ = got != 0;
  if (!gotData_) files_ = std::make_unique<Selection>();
}

// Marks an empty selection as held, so the next Save initialises the set afresh and writes it with
// no files instead of keeping the server's.
int SFCBackupSet::DeleteData() {
  files_ = std::make_unique<Selection>();
  gotData_ = true;
  return 1;
}
