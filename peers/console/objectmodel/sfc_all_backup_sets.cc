#include "peers/console/objectmodel/sfc_all_backup_sets.h"

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/peer_server.h"
#include "peers/console/objectmodel/set_copies.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

int SFCAllBackupSets::Move(const std::string& set, const std::string& from,
                           const std::string& to) {
  if (from == to) return 1;
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    if (!harrow::CopySetOnServer(cd, from, set, to, set, false)) return 0;
    if (nqcCaptureProfileRemove(cd, from.c_str(), set.c_str())) return 1;
    // The set would be in both: take the copy back out.
    std::string reason = nqcGetLastError();
    nqcCaptureProfileRemove(cd, to.c_str(), set.c_str());
    nqsSetLastError(reason.c_str(), nullptr);
    return 0;
  });
}

int SFCAllBackupSets::Delete(const std::string& set, const std::string& configuration) {
  return harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    return nqcCaptureProfileRemove(cd, configuration.c_str(), set.c_str());
  });
}

int SFCAllBackupSets::CopyBackupSetToServer(const std::string& set,
                                            const std::string& configuration,
                                            const std::string& host, int port, int option) {
  return Copy(true, set, configuration, host, port, option);
}

int SFCAllBackupSets::CopyBackupSetFromServer(const std::string& set,
                                              const std::string& configuration,
                                              const std::string& host, int port, int option) {
  return Copy(false, set, configuration, host, port, option);
}

int SFCAllBackupSets::Copy(bool toOther, const std::string& set, const std::string& configuration,
                           const std::string& host, int port, int option) {
  std::string file = harrow::SetCopyFile(configuration, set);
  std::string source = configuration + "\\" + set;
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    harrow::PeerServer peer;
    if (!peer.Open(conid_, host, port)) {
      nqsSetLastError(GetLastError().c_str(), nullptr);
      return 0;
    }
    ConnectDescr* from = toOther ? cd : peer.cd();
    ConnectDescr* to = toOther ? peer.cd() : cd;
    bool copied = false;
    if (!nqsCopyBSFromServer(from, source.c_str(), file.c_str(), 1, 0)) {
      SetLastError((toOther ? "" : host + ": ") + nqsGetLastError());
    } else if (harrow::CopyTransferFile(from, to, file)) {
      copied = nqsCopyBSToServer(to, source.c_str(), file.c_str(), option & 1, 0) != 0;
      if (!copied) SetLastError((toOther ? host + ": " : "") + nqsGetLastError());
      nqsDeleteFile(to, ("Files\\" + file).c_str());
    }
    nqsDeleteFile(from, ("Files\\" + file).c_str());
    if (copied) return 1;
    nqsSetLastError(GetLastError().c_str(), nullptr);
    return 0;
  });
}
