/*
 * Models one user on the server, with its values cached in a Values block. The values are read
 * lazily with nqsGetUserInfo, kept until an operation that changes the user on the server clears
 * `loaded_`, and written back with nqsSetUserInfo. A user made locally (`stored_` false) keeps its
 * settings only in memory until AddToDB creates it on the server. For a stored user every getter
 * calls EnsureLoaded first; the login time and the moved flag come from a separate transport call
 * tracked by `loginStateLoaded_`. Lists of backups, revisions and files use the client stub, while
 * moves, exports and restores run as long calls that report progress through a callback.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"
#include "transport/nqrpc.h"

namespace {

// Set while SetConfig saves: the change is recorded there, with its old value.
thread_local bool g_savingConfig = false;

// The flags of a user made by an administrator (not a domain account).
constexpr unsigned long kNewUserFlags = 0x400;
// Backups listed at most for one user.
constexpr int kMaxBackups = 10000;

// A DOS date and time in the user's locale; "" for 0 (never).
std::string DateText(unsigned long dosTime) {
  // A time of 0 yields the empty text and is never handed to the stub's formatter.
  if (dosTime == 0) return "";
  char text[1024] = {};
  nqsDateTimeToString(dosTime, text, 0);
  return text;
}

}  // namespace

// The third argument is not used; the node is always made as kind kUser.
SFCUser::SFCUser(int conid, std::string name, int) : SFCOrgNode(conid, std::move(name), kUser) {}

SFCUser::~SFCUser() = default;

SFCUser::Values& SFCUser::V() {
  // The values are made on first access, so a user never loaded sees the defaults of Values.
  if (values_ == nullptr) values_ = std::make_unique<Values>();
  return *values_;
}

int SFCUser::Refresh(int) {
  // A user not yet on the server has nothing to read, so its local values stand and the result is
  // 1.
  if (!stored_) return 1;
  std::string name = name_;
  Values v;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    char password[1024], configuration[1024], dataPath[1024], organization[1024];
    char text4[1024], text5[1024];
    int i7 = 0;
    // The values go into a local copy, which replaces the cache only when the whole read
    // succeeded; a failure keeps the old cache and `loaded_` as they were. `i7` is read and
    // dropped.
    if (!nqsGetUserInfo(cd, name.c_str(), password, configuration, dataPath, &v.id, &v.active,
                        &v.isProtected, &i7, organization, &v.codepage, &v.flags, &v.created,
                        &v.lastBackup, text4, text5, &v.storage, &v.deployment)) {
      return 0;
    }
    v.password = password;
    v.configuration = configuration;
    v.dataPath = dataPath;
    v.organization = organization;
    v.lastHost = text4;
    v.version = text5;
    return 1;
  });
  if (!ok) return 0;
  V() = v;
  loaded_ = true;
  // Clearing this makes the next login getter read the login state again, so it is not older than
  // the values just read.
  loginStateLoaded_ = false;
  return 1;
}

// Loads at most once: only a stored user not yet loaded is read from the server; every other case
// returns 1 without a call.
int SFCUser::EnsureLoaded() { return loaded_ || !stored_ ? 1 : Refresh(0); }

int SFCUser::Save() {
  if (!stored_) {
    SetLastError("The user " + name_ + " is not on the server yet");
    return 0;
  }
  // A stored user not yet loaded is read first, so the values sent are the server's plus any
  // change made after loading.
  if (!EnsureLoaded()) return 0;
  std::string name = name_;
  const Values& v = V();
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsSetUserInfo(cd, name.c_str(), v.password.c_str(), v.configuration.c_str(),
                          v.dataPath.c_str(), v.version.c_str(), v.id, 1, 0, v.deployment);
  });
  // SetConfig records its own change, with the configuration before and after.
  if (ok && !g_savingConfig) harrow::RecordChange(conid_, "Save user", name);
  return ok;
}

int SFCUser::AddToDB(SFCOrganization* organization) {
  if (stored_) {
    SetLastError("The user " + name_ + " is on the server already");
    return 0;
  }
  if (organization == nullptr) organization = Root();
  std::string orgName = organization != nullptr ? organization->GetName() : "";
  std::string name = name_;
  Values& v = V();
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // An id of 0 means none could be had, and the call fails with the stub's error text.
    unsigned long id = nqsGetNewUserID(cd);
    if (id == 0) return 0;
    // An empty configuration takes the server's default name, which `v` keeps after the call.
    if (v.configuration.empty()) {
      char configuration[1024] = {};
      if (!nqsGetDefaultConfigName(cd, configuration)) return 0;
      v.configuration = configuration;
    }
    // With no organization at all, the server's root organization name is asked for inside the
    // same call.
    if (orgName.empty()) {
      char root[1024] = {};
      nqsGetRootOrganization(cd, root);
      orgName = root;
    }
    if (!nqsAddNewUser(cd, name.c_str(), v.password.c_str(), v.configuration.c_str(),
                       v.lastHost.c_str(), id, v.int6, 0, v.storage, 0, orgName.c_str(),
                       kNewUserFlags)) {
      return 0;
    }
    // The id is kept only once the user was added.
    v.id = id;
    return 1;
  });
  if (!ok) return 0;
  harrow::RecordChange(conid_, "Add user", name, "", orgName);
  // From here on the user is stored, so getters and setters go to the server.
  stored_ = true;
  loaded_ = false;  // the server normalises the configuration name: read it back
  return 1;
}

int SFCUser::GetStatus() {
  EnsureLoaded();
  // Bit 0 is set for an inactive user and bit 1 for a protected one: active 0 and protected 1 give
  // 3.
  return (V().active == 0 ? 1 : 0) | (V().isProtected != 0 ? 2 : 0);
}
// Each getter loads the user if needed and returns the cached field; the comma operator drops the
// load's result.
int SFCUser::GetActive() { return EnsureLoaded(), V().active; }
int SFCUser::GetProtected() { return EnsureLoaded(), V().isProtected; }
unsigned long SFCUser::GetID() { return EnsureLoaded(), V().id; }
std::string SFCUser::GetConfig() { return EnsureLoaded(), V().configuration; }
std::string SFCUser::GetPassword() { return EnsureLoaded(), V().password; }
std::string SFCUser::GetDataPath() { return EnsureLoaded(), V().dataPath; }
int SFCUser::GetCodepage() { return EnsureLoaded(), V().codepage; }
std::string SFCUser::GetLastHost() { return EnsureLoaded(), V().lastHost; }
std::string SFCUser::GetVersion() { return EnsureLoaded(), V().version; }
unsigned long SFCUser::GetStorageSize() { return EnsureLoaded(), V().storage; }
unsigned long SFCUser::GetDeploymentStat() { return EnsureLoaded(), V().deployment; }

std::string SFCUser::GetLastBackupDate() {
  EnsureLoaded();
  return DateText(V().lastBackup);
}

unsigned long SFCUser::GetLastBackupTime() { return EnsureLoaded(), V().lastBackup; }

// The server function has no export of the server stub: the object model calls it
// through the transport, with the stub's error handling.
int SFCUser::EnsureLoginState() {
  // The login state is read once per load and not at all for a user not yet stored.
  if (loginStateLoaded_ || !stored_) return 1;
  std::string name = name_;
  unsigned long lastLogin = 0;
  int moved = 0;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // The reply's fields are read in order, the last login time and then the moved flag; any
    // failure brings the transport's error into the stub's last error.
    if (nqrCall(cd, "nqsGetUserLoginInfo", "%s", name.c_str()) &&
        nqrGetNextArg_ulong(&lastLogin, cd) && nqrGetNextArg_int(&moved, cd)) {
      return 1;
    }
    nqsSetLastError(nqrGetLastErrorC(cd), nullptr);
    return 0;
  });
  if (!ok) return 0;
  V().lastLogin = lastLogin;
  // Any nonzero reply becomes 1.
  V().moved = moved != 0 ? 1 : 0;
  loginStateLoaded_ = true;
  return 1;
}

std::string SFCUser::GetLastLoginDate() {
  EnsureLoginState();
  return DateText(V().lastLogin);
}

int SFCUser::GetMoved() { return EnsureLoginState(), V().moved; }

int SFCUser::SetConfig(const std::string& configuration) {
  if (!stored_) {
    // For an unsaved user only the local value changes; AddToDB sends it later.
    V().configuration = configuration;
    return 1;
  }
  if (!EnsureLoaded()) return 0;
  std::string previous = V().configuration;
  V().configuration = configuration;
  // The flag keeps Save from adding its own entry, so one change gives one entry with both the old
  // and the new configuration.
  g_savingConfig = true;
  int saved = Save();
  g_savingConfig = false;
  if (saved) {
    harrow::RecordChange(conid_, "Change user configuration", name_, previous, configuration);
    // The user is read again so that the cache holds the server's form of the values; the result
    // of that read is the method's result.
    return Refresh(0);
  }
  // On a failed save the old configuration goes back into the cache.
  V().configuration = previous;
  return 0;
}

int SFCUser::GetListOfBackups(std::vector<std::string>& names) {
  names.clear();
  std::string name = name_;
  return harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    char** list = nullptr;
    int count = 0;
    int ok = nqcGetListOfBackups(cd, name.c_str(), kMaxBackups, &list, &count);
    // Null entries become empty texts; at most 10000 names (kMaxBackups) are asked for.
    for (int i = 0; ok && i < count; ++i) names.push_back(list[i] != nullptr ? list[i] : "");
    if (list != nullptr) {
      nqcFreeNameList(count, list);
      nqcFreeNameList(-1, list);
    }
    return ok;
  });
}

int SFCUser::GetBackedUpFiles(std::vector<std::string>& files) {
  files.clear();
  std::string name = name_;
  // The server remembers the files, writes them as a list among its transferred
  // files, and the list comes down to the temporary folder.
  std::string listName = "restore_list_" + std::to_string(getpid()) + ".txt";
  return harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    if (!nqcGetBackedUpFiles(cd, name.c_str(), "", "", "", 0)) return 0;
    if (!nqcWriteFileListForRestore(cd, listName.c_str(), 0)) return 0;
    char path[4096] = {};
    // The stub writes the local path of the downloaded list into `path`.
    if (!nqrGetFileFromServer(cd, listName.c_str(), nullptr, listName.c_str(), nullptr, path)) {
      nqcSetLastError(nqrGetLastErrorC(cd), nullptr);
      return 0;
    }
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      // Lines ending in CR LF lose the CR, and empty lines are skipped.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) files.push_back(line);
    }
    in.close();
    std::error_code ignored;
    // The local copy is deleted afterwards; an error from the removal is ignored.
    std::filesystem::remove(path, ignored);
    return 1;
  });
}

int SFCUser::GetRevisions(const std::string& file, std::vector<std::string>& revisions) {
  revisions.clear();
  std::string name = name_;
  return harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    char** list = nullptr;
    int count = 0;
    int ok = nqcGetRevisions(cd, file.c_str(), name.c_str(), kMaxBackups, &list, &count);
    for (int i = 0; ok && i < count; ++i) revisions.push_back(list[i] != nullptr ? list[i] : "");
    if (list != nullptr) {
      nqcFreeNameList(count, list);
      nqcFreeNameList(-1, list);
    }
    return ok;
  });
}

int SFCUser::ClearPassword() {
  std::string name = name_;
  // The stub function returns nothing, so RemoteVoidCall judges success by an empty error text.
  int ok = harrow::RemoteVoidCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    nqsClearPassword(cd, name.c_str());
  });
  if (ok) {
    // Clearing `loaded_` makes the next getter read the password from the server again.
    loaded_ = false;
    harrow::RecordChange(conid_, "Clear user password", name);
  }
  return ok;
}

int SFCUser::RestoreMigratedFiles(const std::string& path) {
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsRestoreMigratedFiles(cd, path.c_str());
  });
  if (ok) harrow::RecordChange(conid_, "Restore migrated files", name_, "", path);
  return ok;
}

int SFCUser::MoveUserData(const std::string& target, SFCProgressCallback callback) {
  std::string name = name_;
  int ok = harrow::LongCall(conid_, callback, [&](ConnectDescr* cd, NqrDisplayProc display) {
    return nqsMoveUserData(cd, name.c_str(), target.c_str(), display);
  });
  if (ok) {
    // The cached data path is the old one; `loaded_` is cleared after the entry so that the next
    // getter reads the new path.
    harrow::RecordChange(conid_, "Move user data", name, V().dataPath, target);
    loaded_ = false;
  }
  return ok;
}

int SFCUser::ExportUserToServer(const std::string& host, int port, int moveMode,
                                SFCProgressCallback callback) {
  if (!EnsureLoaded()) return 0;
  std::string name = name_, configuration = V().configuration;
  // The parent node's name, when there is a parent, is used instead of the organization cached
  // from the server.
  std::string organization = parent_ != nullptr ? parent_->GetName() : V().organization;
  int ok = harrow::LongCall(conid_, callback, [&](ConnectDescr* cd, NqrDisplayProc display) {
    return nqsExportUserToServer(cd, name.c_str(), configuration.c_str(), organization.c_str(),
                                 host.c_str(), port, moveMode, display);
  });
  if (ok) {
    harrow::RecordChange(conid_, "Move user to server", name, "", host + ":" + std::to_string(port));
    // Both the values and the login state are read again on next use.
    loaded_ = loginStateLoaded_ = false;
  }
  return ok;
}

int SFCUser::ExportDataBase(const std::string& target, SFCProgressCallback callback) {
  std::string name = name_;
  return harrow::LongCall(conid_, callback, [&](ConnectDescr* cd, NqrDisplayProc display) {
    return nqsExportData(cd, name.c_str(), target.c_str(), display);
  });
}

int SFCUser::Restore(const SFCRestoreRequest& request, SFCProgressCallback callback,
                     SFCOverwritePrompt prompt) {
  // One restore request per user: the server keeps it under this name until the next.
  std::string name = name_, job = "Console restore of " + name_;
  // Setup and run are two calls: the first stores the request under the name `job`, and the second
  // runs that job, reporting progress and asking `prompt` about overwriting.
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsSetupRestoreUser(cd, name.c_str(), request.source.c_str(), request.dosTime,
                               request.destination.c_str(), request.overwrite,
                               request.pattern.c_str(), request.subfolders, job.c_str(), 0);
  });
  // A failed setup skips the run altogether.
  if (!ok) {
    if (callback != nullptr) {
      char empty[1] = "";
      callback(-1, empty, 0);  // the window the caller titled goes as after a failed run
    }
    return 0;
  }
  // LongCall itself sends the closing -1 to the callback after the run.
  ok = harrow::LongCall(conid_, callback, [&](ConnectDescr* cd, NqrDisplayProc display) {
    return nqsRestore(cd, job.c_str(), display, prompt);
  });
  if (ok) harrow::RecordChange(conid_, "Restore files", name, request.source, request.destination);
  return ok;
}

int SFCUser::RenameOnServer(const std::string& name) {
  std::string old = name_;
  // Only the server is changed here: `name_` stays as it was and no change is recorded.
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsRenameUser(cd, old.c_str(), name.c_str());
  });
}

int SFCUser::DeleteOnServer() {
  std::string name = name_;
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsDeleteUser(cd, name.c_str());
  });
}

int SFCUser::SetFlagOnServer(bool active, int value) {
  std::string name = name_;
  if (!stored_) {
    (active ? V().active : V().isProtected) = value;
    return 1;
  }
  EnsureLoaded();  // the value before, for the audit trail
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return active ? nqsSetActive(cd, name.c_str(), value) : nqsSetProtected(cd, name.c_str(), value);
  });
  if (ok) {
    int& flag = active ? V().active : V().isProtected;
    // When the user could not be loaded, the entry's old value is empty.
    harrow::RecordChange(conid_, active ? "Set user active" : "Set user protected", name,
                         loaded_ ? std::to_string(flag) : "", std::to_string(value));
    // The cache is updated after the entry, so the entry still holds the old value.
    flag = value;
  }
  return ok;
}
