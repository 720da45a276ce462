// The server-wide options of "Server Configuration" and the choices of the data
// protection and deployment pages.
//
// The server keeps its backup options, restore options and new-user parameters in one
// options record of eight fields: the new-user text, the new-user int, the four backup
// options, the restore prompt and the restore location.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_server.h"
#include "peers/console/objectmodel/sfc_server_connections.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"
#include "transport/nqrpc.h"

namespace {

// The record follows the argument order of the server's get and set calls. Each setter reads the
// whole record, changes only its own fields and writes all eight back, so the other fields go back
// as they were read.
struct ServerOptionsRecord {
  char createUserText[1024] = {};
  int createUserValue = 0;
  int backup[4] = {};
  int restorePrompt = 0;
  char restoreLocation[1024] = {};
};

// Fills every field of `r` in one server call; on failure the result is 0 and RemoteCall has set
// the error text.
int ReadOptions(int conid, ServerOptionsRecord& r) {
  return harrow::RemoteCall(conid, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsGetServerOptions(cd, r.createUserText, &r.createUserValue, &r.backup[0],
                               &r.backup[1], &r.backup[2], &r.backup[3], &r.restorePrompt,
                               r.restoreLocation);
  });
}

// Sends all eight fields, so callers read first to keep the values they do not change.
int WriteOptions(int conid, const ServerOptionsRecord& r) {
  return harrow::RemoteCall(conid, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsSetServerOptions(cd, r.createUserText, r.createUserValue, r.backup[0], r.backup[1],
                               r.backup[2], r.backup[3], r.restorePrompt, r.restoreLocation);
  });
}

// Copies `text` into a record field of 1024 bytes; 0 with a text when it does not fit.
int CopyField(const std::string& text, char (&field)[1024], const char* source) {
  // One byte is kept for the terminator: a 1023-character text fits, a 1024-character one is
  // refused and the field keeps its earlier content.
  if (text.size() >= sizeof field) {
    SFCObject::SetLastError("The text is longer than 1023 characters", source);
    return 0;
  }
  // std::string::copy writes no terminator, hence the one set on the next line.
  text.copy(field, text.size());
  field[text.size()] = '\0';
  return 1;
}

// A call the server stub has no export for: the server's function by name, its
// result fields read by `read`. A refusal records the transport's text.
int DirectCall(int conid, const char* function, const std::function<int(ConnectDescr*)>& read) {
  return harrow::RemoteCall(conid, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // A failed call or a failed read of the result fields brings the transport's error text into
    // the server stub's last error, which RemoteCall then takes as the failure text.
    if (nqrCall(cd, function, nullptr) == 0 || read(cd) == 0) {
      nqsSetLastError(nqrGetLastErrorC(cd), nullptr);
      return 0;
    }
    return 1;
  });
}

}  // namespace

// On a failed read the four outputs are left untouched.
int SFCServer::GetBackupOptions(int& o1, int& o2, int& o3, int& o4) {
  ServerOptionsRecord r;
  if (!ReadOptions(conid_, r)) return 0;
  o1 = r.backup[0];
  o2 = r.backup[1];
  o3 = r.backup[2];
  o4 = r.backup[3];
  return 1;
}

int SFCServer::SetBackupOptions(int o1, int o2, int o3, int o4) {
  ServerOptionsRecord r;
  if (!ReadOptions(conid_, r)) return 0;
  auto joined = [](int a, int b, int c, int d) {
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
  };
  // The old values are joined before they are overwritten, e.g. "1,0,7,2", to be the entry's old
  // value.
  std::string previous = joined(r.backup[0], r.backup[1], r.backup[2], r.backup[3]);
  r.backup[0] = o1;
  r.backup[1] = o2;
  r.backup[2] = o3;
  r.backup[3] = o4;
  // The change is recorded only after the server accepted the write; a failed write leaves no
  // audit entry.
  int ok = WriteOptions(conid_, r);
  if (ok) harrow::RecordChange(conid_, "Set server backup options", "", previous, joined(o1, o2, o3, o4));
  return ok;
}

int SFCServer::GetRestoreOptions(std::string& location, int& prompt) {
  ServerOptionsRecord r;
  if (!ReadOptions(conid_, r)) return 0;
  location = r.restoreLocation;
  prompt = r.restorePrompt;
  return 1;
}

int SFCServer::SetRestoreOptions(const std::string& location, int prompt) {
  ServerOptionsRecord r;
  if (!ReadOptions(conid_, r)) return 0;
  // The old value puts the location first, e.g. "D:\Restore,1".
  std::string previous = std::string(r.restoreLocation) + "," + std::to_string(r.restorePrompt);
  // A location over 1023 characters fails here, before anything is written.
  if (!CopyField(location, r.restoreLocation, "SFCServer::SetRestoreOptions")) return 0;
  r.restorePrompt = prompt;
  int ok = WriteOptions(conid_, r);
  if (ok) {
    harrow::RecordChange(conid_, "Set server restore options", "", previous,
                         location + "," + std::to_string(prompt));
  }
  return ok;
}

int SFCServer::GetCreateUserParams(int& value, std::string& text) {
  ServerOptionsRecord r;
  if (!ReadOptions(conid_, r)) return 0;
  value = r.createUserValue;
  text = r.createUserText;
  return 1;
}

int SFCServer::SetCreateUserParams(int value, const std::string& text) {
  ServerOptionsRecord r;
  if (!ReadOptions(conid_, r)) return 0;
  // The old value puts the number first, e.g. "5,text".
  std::string previous = std::to_string(r.createUserValue) + "," + r.createUserText;
  // A text over 1023 characters fails here, before anything is written.
  if (!CopyField(text, r.createUserText, "SFCServer::SetCreateUserParams")) return 0;
  r.createUserValue = value;
  int ok = WriteOptions(conid_, r);
  if (ok) {
    harrow::RecordChange(conid_, "Set new-user parameters", "", previous,
                         std::to_string(value) + "," + text);
  }
  return ok;
}

int SFCServer::GetMerovantServers(std::vector<std::string>& names) {
  std::vector<std::string> found;
  // The reply is a count followed by that many names, each cut at 1023 characters by the 1024-byte
  // buffer.
  int ok = DirectCall(conid_, "nqsGetMerovantServers", [&](ConnectDescr* cd) {
    int count = 0;
    if (!nqrGetNextArg_int(&count, cd)) return 0;
    char name[1024];
    // The loop also stops at the first name that cannot be read; the lambda still returns 1 with
    // the names read so far.
    for (int i = 0; i < count && nqrGetNextArgN_s(name, sizeof name, cd); ++i) {
      found.emplace_back(name);
    }
    return 1;
  });
  // The caller's vector is replaced only on success; on failure it stays as it was.
  if (ok) names = std::move(found);
  return ok;
}

int SFCServer::GetRemoteFolder(std::string& folder) {
  char text[1024] = {};
  int ok = DirectCall(conid_, "nqsGetRemoteFolder", [&](ConnectDescr* cd) {
    return nqrGetNextArgN_s(text, sizeof text, cd);
  });
  // The caller's text is set only on success.
  if (ok) folder = text;
  return ok;
}

// Only objects already made are refreshed; a null member is skipped, and the first refresh that
// fails returns 0 before the next one runs.
int SFCServer::RefreshServerConfigurations() {
  if (backupDrive_ != nullptr && !backupDrive_->Refresh()) return 0;
  if (connections_ != nullptr && !connections_->Refresh()) return 0;
  return 1;
}
