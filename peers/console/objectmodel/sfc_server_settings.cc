/*
 * Reads and writes the server's data protection, data growth, media management and domain
 * settings, and drives client deployment and the backup drive figures. Each getter or setter is
 * one server stub call run through harrow::RemoteCall on the connection `conid_`. Getters fill
 * fixed text buffers and copy them into the caller's output only on success. Setters add an audit
 * entry only after the server accepted the change. The installer and backup drive objects are made
 * on first request and owned by SFCServer; a deployment is started with ManageSend and then
 * followed by calling GetProgress.
 */
#include "peers/console/objectmodel/sfc_server_settings.h"

#include "peers/console/objectmodel/sfc_server.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

namespace {

// The stub's text outputs hold 1024 bytes.
struct Texts {
  // Five buffers cover the largest getter here; media management fills only the first three.
  char t[5][1024] = {};
};

}  // namespace

int SFCServer::GetDataProtectionSecurityData(SFCDataProtection& out) {
  Texts x;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsGetDataProtectionSecurityData(cd, x.t[0], x.t[1], x.t[2], x.t[3], x.t[4]);
  });
  // The buffers fill the members in declaration order, so t[0] becomes the tape server name and
  // t[2] the server password.
  if (ok) out = {x.t[0], x.t[1], x.t[2], x.t[3], x.t[4]};
  return ok;
}

int SFCServer::SetDataProtectionSecurityData(const SFCDataProtection& in) {
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsSetDataProtectionSecurityData(cd, in.tapeServer.c_str(), in.text2.c_str(),
                                            in.serverPassword.c_str(), in.text4.c_str(),
                                            in.localPassword.c_str());
  });
  // The entry has no old value, and the new value is only the tape server name.
  if (ok) harrow::RecordChange(conid_, "Set data protection", "", "", in.tapeServer);  // no passwords
  return ok;
}

int SFCServer::GetDataGrowthScheduleAndFilter(SFCDataGrowth& out) {
  Texts x;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsGetDataGrowthScheduleAndFilter(cd, x.t[0], x.t[1], x.t[2], x.t[3], x.t[4]);
  });
  if (ok) out = {x.t[0], x.t[1], x.t[2], x.t[3], x.t[4]};
  return ok;
}

int SFCServer::SetDataGrowthScheduleAndFilter(const SFCDataGrowth& in) {
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsSetDataGrowthScheduleAndFilter(cd, in.first.c_str(), in.sizeLimit.c_str(),
                                             in.days.c_str(), in.hour.c_str(), in.minute.c_str());
  });
  // With first 1, size limit 500, days 127 (bits 0 to 6, so all seven days), hour 2 and minute 30,
  // the new value reads "1,500,127,2:30".
  if (ok) harrow::RecordChange(conid_, "Set data growth schedule", "", "", in.first + "," + in.sizeLimit + "," + in.days + "," + in.hour + ":" + in.minute);
  return ok;
}

int SFCServer::GetMediaManagementOptions(SFCMediaManagement& out) {
  Texts x;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsGetMediaManagementOptions(cd, x.t[0], x.t[1], x.t[2]);
  });
  if (ok) out = {x.t[0], x.t[1], x.t[2]};
  return ok;
}

int SFCServer::SetMediaManagementOptions(const SFCMediaManagement& in) {
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsSetMediaManagementOptions(cd, in.first.c_str(), in.second.c_str(), in.count.c_str());
  });
  if (ok) harrow::RecordChange(conid_, "Set media management", "", "", in.first + "," + in.second + "," + in.count);
  return ok;
}

// Both outputs are left untouched when the call fails.
int SFCServer::GetServerDomain(std::string& domain, int& isMember) {
  char text[1024] = {};
  int member = 0;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsIsServerMemberOfDomain(cd, text, &member);
  });
  if (ok) {
    domain = text;
    isMember = member;
  }
  return ok;
}

// The installer is made once and kept by the server object, so the pointer stays valid as long as
// that SFCServer does.
SFCAutoClientInstaller* SFCServer::GetAutoClientInstaller() {
  if (autoClientInstaller_ == nullptr) {
    autoClientInstaller_ = std::make_unique<SFCAutoClientInstaller>(conid_);
  }
  return autoClientInstaller_.get();
}

int SFCAutoClientInstaller::ManageSend(const SFCDeploymentRequest& r, std::string& message) {
  int answer = -1;
  char text[1024] = {};
  // The result of RemoteCall is not used: when no connection is found the lambda never runs,
  // `answer` stays -1 and `message` is empty, with the last error set by RemoteCall.
  harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    answer = nqsACIManageSend(
        cd, r.clientListFile.c_str(), r.protectUsers, r.configuration.c_str(),
        r.organization.c_str(), r.clientInstallDir.c_str(), r.clientDataDir.c_str(),
        r.packageDir.c_str(), r.f8, r.f9, r.installFlags, r.useMapi, r.smtpServer.c_str(),
        r.smtpPort, r.storeInFolder, r.storeFolder.c_str(), r.installDirectly, r.sender.c_str(),
        r.subject.c_str(), r.body.c_str(), r.receipt, r.storeFlag, r.optionBits, text);
    return answer >= 0 ? 1 : 0;
  });
  // The message is copied whatever the outcome, so the server's text also reaches the caller on a
  // refusal.
  message = text;
  return answer;
}

int SFCAutoClientInstaller::GetProgress(int cancel, std::string& message) {
  int percent = -1;
  char text[1024] = {};
  harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // A nonzero `cancel` is sent as -1 and zero as 0.
    percent = nqsACIGetProgress(cd, cancel != 0 ? -1 : 0, text);
    // -1 is also the server's answer for a failed or cancelled build, with its text.
    if (percent == -1 && text[0] != '\0') nqsSetLastError(text, nullptr);
    // A negative percentage makes RemoteCall take the stub's last error as the object's error
    // text; the percentage itself still goes back to the caller.
    return percent >= 0 ? 1 : 0;
  });
  message = text;
  return percent;
}

SFCBackupDrive* SFCServer::GetBackupDrive() {
  if (backupDrive_ == nullptr) backupDrive_ = std::make_unique<SFCBackupDrive>(conid_);
  // The drive is read again on every request; when that read fails the caller gets null, but the
  // object is kept for the next request.
  return backupDrive_->Refresh() ? backupDrive_.get() : nullptr;
}

int SFCBackupDrive::Refresh() {
  char location[1024] = {};
  unsigned long long total = 0, free = 0;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // The error text is cleared first because the outcome of nqsGetDatabaseDir is judged only by
    // that text.
    nqsSetLastError("", nullptr);
    nqsGetDatabaseDir(cd, location);
    if (nqsGetLastError()[0] != '\0') return 0;
    // The disk of a drive path ("D:\..."), else the disk of the server's data.
    std::string drive = location[0] != '\0' && location[1] == ':' ? std::string(location, 2) + "\\"
                                                                 : std::string("C:\\");
    unsigned long high = 0, low = 0;
    // The disk calls signal success with 0, unlike the other stub calls in this file.
    if (nqsHWDiskGetTotal(cd, drive.c_str(), &high, &low) != 0) return 0;
    // The size comes as two 32-bit halves: high 1 and low 0 give 4294967296 bytes, which is 4096
    // MB.
    total = (static_cast<unsigned long long>(high) << 32) | low;
    if (nqsHWDiskGetFree(cd, drive.c_str(), &high, &low) != 0) return 0;
    free = (static_cast<unsigned long long>(high) << 32) | low;
    return 1;
  });
  // On failure the earlier location and figures stay as they were.
  if (!ok) return 0;
  constexpr unsigned long long kMegabyte = 1024 * 1024;
  location_ = location;
  // In use is total minus free, or 0 when free is not smaller; both round down to whole megabytes,
  // so 1572864 bytes gives "1 MB".
  inUse_ = std::to_string((total > free ? total - free : 0) / kMegabyte) + " MB";
  free_ = std::to_string(free / kMegabyte) + " MB";
  return 1;
}
