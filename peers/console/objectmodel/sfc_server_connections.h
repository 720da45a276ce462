// The protocols on which the server accepts clients: TCP/IP addresses, modems on COM
// ports and shared folders. Read with Refresh, changed locally, stored with Save.
#pragma once

#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_object.h"
#include "serverstub/nqserver.h"

class SFC_EXPORT SFCServerConnectionPreferences : public SFCObject {
 public:
  explicit SFCServerConnectionPreferences(int conid) : conid_(conid) {}

  // Reads all three protocols again. 1 or 0 with the text.
  int Refresh();
  // Stores all three and has the server take them over. 1 or 0 with the text.
  int Save();
  // Has the server look for modems, then reads the protocols again. 1 or 0.
  int DoAutoDetectModems();

  int GetTCPIPEnabled() const { return tcpEnabled_; }
  void SetTCPIPEnabled(int on) { tcpEnabled_ = on != 0 ? 1 : 0; }
  int GetNTCPIP() const { return static_cast<int>(addresses_.size()); }
  // Per connection i (0 to GetNTCPIP() - 1); a bad index gives 0 / "" and
  // "IDS_BADINDEX" from "SFCServerConnectionPreferences::GetTCPIP".
  int GetTCPIPConnectionEnabled(int i);
  std::string GetTCPIPAddress(int i);
  int GetTCPIPPorts(int i, int& first, int& last);
  int GetTCPIPPacketSize(int i);
  // Replaces connection i, or appends one with i == GetNTCPIP(). 1, or 0 for a bad
  // index or an address of 100 characters or more.
  int SetTCPIPConnection(int i, int enabled, const std::string& address, int first, int last,
                         int packetSize);

  int GetModemProtocolEnabled() const { return modemEnabled_; }
  void SetModemProtocolEnabled(int on) { modemEnabled_ = on != 0 ? 1 : 0; }
  int GetModemTimeOut() const { return modemTimeOut_; }
  // The modem (COM port) names, replacing `names`; returns their number.
  int GetModems(std::vector<std::string>& names) const;
  // Per modem name; an unknown name gives 0.
  int GetModemEnabled(const std::string& name) const;
  int GetModemPortSpeed(const std::string& name) const;
  int GetModemPacketSize(const std::string& name) const;
  // Changes modem `name`. 1, or 0 with "IDS_BADINDEX" for an unknown name.
  int SetModem(const std::string& name, int enabled, int speed, int packetSize);
  void SetModemTimeOut(int seconds) { modemTimeOut_ = seconds; }
  // The server offers no modem test: 0 with a text that says so.
  int TestModemConnection(const std::string& name);

  int GetSharedFoldersEnabled() const { return foldersEnabled_; }
  void SetSharedFoldersEnabled(int on) { foldersEnabled_ = on != 0 ? 1 : 0; }
  int GetSharedFoldersTimeBetweenScans() const { return folderTimeOut_; }
  void SetSharedFoldersTimeBetweenScans(int seconds) { folderTimeOut_ = seconds; }
  // The watched folders (server paths), replacing `paths`; returns their number.
  int GetSharedFolders(std::vector<std::string>& paths) const;
  void SetSharedFolders(const std::vector<std::string>& paths) { folders_ = paths; }

 private:
  bool CheckIndex(int i);
  const ModemPortSetting* FindModem(const std::string& name) const;

  int conid_;
  int tcpEnabled_ = 0;
  std::vector<TcpIpAddressSetting> addresses_;
  int modemEnabled_ = 0, modemTimeOut_ = 0;
  std::vector<ModemPortSetting> modems_;
  int foldersEnabled_ = 0, folderTimeOut_ = 0;
  std::vector<std::string> folders_;
};
