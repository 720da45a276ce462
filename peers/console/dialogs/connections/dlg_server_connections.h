// The dialogs that edit the protocols on which a server accepts its clients: the
// switches of the three protocols, one TCP/IP address, one modem and one shared
// folder. Each edits the server's SFCServerConnectionPreferences (not owned) and
// stores it with Save on OK; a refused Save is shown with the object model's text
// and the dialog stays open. Made inside the plug-in's resource stack.
#pragma once

#include <string>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCServerConnectionPreferences;
class CServerEnv;

// The protocols on or off, with the modem time-out and the time between scans of the
// shared folders; the modem and folder rows are shown only when their switch is on.
class QORVDLGS_API CDlgServerConnectionModify : public COstrelDialog {
 public:
  enum : int { kTemplateId = 24600, kCtlTcpIp = 1001, kCtlModem = 1002, kCtlModemTimeOut = 1003,
               kCtlFolders = 1004, kCtlScanTime = 1005 };
  CDlgServerConnectionModify(SFCServerConnectionPreferences* prefs, int modem, int folder);
  void OnOK() override;

 private:
  SFCServerConnectionPreferences* prefs_;
};

// One watched folder: `folder` empty adds a new one, else it is changed in place.
// `env` is the server's environment; the server's own change event reaches the nodes.
class QORVDLGS_API CDlgServerConnectionFileModify : public COstrelDialog {
 public:
  enum : int { kTemplateId = 24601, kCtlPath = 1001, kIdsEnterPath = 24650 };
  CDlgServerConnectionFileModify(const std::string& folder, SFCServerConnectionPreferences* prefs,
                                 CServerEnv* env);
  CDlgServerConnectionFileModify(SFCServerConnectionPreferences* prefs, CServerEnv* env)
      : CDlgServerConnectionFileModify("", prefs, env) {}
  void OnOK() override;

 private:
  std::string folder_;
  SFCServerConnectionPreferences* prefs_;
};

// TCP/IP address `index`; GetNTCPIP() adds a new one.
class QORVDLGS_API CDlgServerConnectionTCPIPModify : public COstrelDialog {
 public:
  enum : int { kTemplateId = 24602, kCtlEnabled = 1001, kCtlAddress = 1002, kCtlFirstPort = 1003,
               kCtlLastPort = 1004, kCtlPacketSize = 1005, kIdsBadPorts = 24651,
               kIdsEnterAddress = 24652 };
  CDlgServerConnectionTCPIPModify(SFCServerConnectionPreferences* prefs, int index);
  void OnOK() override;

 private:
  SFCServerConnectionPreferences* prefs_;
  int index_;
};

// The modem on COM port `name`.
class QORVDLGS_API CDlgServerConnectionModemModify : public COstrelDialog {
 public:
  enum : int { kTemplateId = 24603, kCtlName = 1001, kCtlEnabled = 1002, kCtlSpeed = 1003,
               kCtlPacketSize = 1004 };
  CDlgServerConnectionModemModify(SFCServerConnectionPreferences* prefs, const std::string& name);
  void OnOK() override;

 private:
  SFCServerConnectionPreferences* prefs_;
  std::string name_;
};
