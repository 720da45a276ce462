// The server's own settings as the console's "Server Configuration" reads and writes
// them, and client deployment. Values are the server's, passed through as texts and
// numbers.
#pragma once

#include <string>

#include "peers/console/objectmodel/sfc_object.h"

// Data protection security data: the tape backup server name and four further texts.
struct SFCDataProtection {
  std::string tapeServer, text2, serverPassword, text4, localPassword;
};

// Data growth schedule and filter: a first value, the size limit, the day set (bits 0
// to 6 for the seven days), hour and minute, all decimal texts.
struct SFCDataGrowth {
  std::string first, sizeLimit, days, hour, minute;
};

// Media management options: a first name (at most 15 characters), a second name (at
// most 18) and a count.
struct SFCMediaManagement {
  std::string first, second, count;
};

// One deployment request: the 22 values of the server's deployment call, the client
// list file first (a local path; the file is uploaded).
struct SFCDeploymentRequest {
  std::string clientListFile;
  int protectUsers = 0;
  std::string configuration, organization, clientInstallDir, clientDataDir, packageDir;
  int f8 = 0, f9 = 0, installFlags = 0, useMapi = 0;
  std::string smtpServer;
  int smtpPort = 0, storeInFolder = 0;
  std::string storeFolder;
  int installDirectly = 0;
  std::string sender, subject, body;
  int receipt = 0, storeFlag = 0, optionBits = 0;
};

class SFC_EXPORT SFCAutoClientInstaller : public SFCObject {
 public:
  explicit SFCAutoClientInstaller(int conid) : conid_(conid) {}
  // Starts a deployment build: the server's request number (>= 0) with its message in
  // `message`, or -1 with the text.
  int ManageSend(const SFCDeploymentRequest& request, std::string& message);
  // The percentage of the running build (100 finished), with its message; -1 when it
  // failed or was cancelled. `cancel` nonzero cancels it.
  int GetProgress(int cancel, std::string& message);

 private:
  int conid_;
};

// The disk that holds the server's backups.
class SFC_EXPORT SFCBackupDrive : public SFCObject {
 public:
  explicit SFCBackupDrive(int conid) : conid_(conid) {}
  // Reads the location and the disk's figures again. 1 or 0 with the text.
  int Refresh();
  std::string GetLocation() const { return location_; }
  // Megabytes in use and free on that disk, as decimal text ("12345 MB").
  std::string GetDiskInUse() const { return inUse_; }
  std::string GetDiskFree() const { return free_; }

 private:
  int conid_;
  std::string location_, inUse_, free_;
};
