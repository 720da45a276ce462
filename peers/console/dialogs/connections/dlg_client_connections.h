// The dialogs that edit a configuration's connection preferences: the properties of
// one connection type, the automatic TCP/IP values, and the general options with the
// network throttling window. Each changes the configuration's
// SFCClientConnectionPreferences and stores the configuration on OK; a refused store
// is shown with the object model's text and the dialog stays open. Made inside the
// plug-in's resource stack.
#pragma once

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCClientConnectionPreferences;
class SFCUserConfiguration;
class CUserConfigurationEnv;

class QORVDLGS_API CDlgUsrConfigOptionNetworkModify : public COstrelDialog {
 public:
  // One template per connection type (1 modem, 2 shared folder, 3 TCP/IP); fields
  // 1001 to 1007 in the order of the type's properties.
  enum : int { kTemplateModem = 24607, kTemplateFile = 24608, kTemplateTcpIp = 24609,
               kCtlFirst = 1001 };
  CDlgUsrConfigOptionNetworkModify(SFCClientConnectionPreferences* prefs, int type,
                                   CUserConfigurationEnv* env);
  int Type() const { return type_; }
  void OnOK() override;

 private:
  SFCClientConnectionPreferences* prefs_;
  int type_;
  CUserConfigurationEnv* env_;
};

class QORVDLGS_API CDlgUsrConfigOptionAutoTcpModify : public COstrelDialog {
 public:
  enum : int { kTemplateId = 24610, kCtlFirst = 1001 };  // four values, 1001 to 1004
  CDlgUsrConfigOptionAutoTcpModify(SFCClientConnectionPreferences* prefs,
                                   CUserConfigurationEnv* env);
  void OnOK() override;

 private:
  SFCClientConnectionPreferences* prefs_;
  CUserConfigurationEnv* env_;
};

class QORVDLGS_API CDlgUsrConfigOptionGeneralModify : public COstrelDialog {
 public:
  enum : int {
    kTemplateId = 24611,
    kCtlRetry = 1001, kCtlPrompt = 1002, kCtlResponseTime = 1003, kCtlAutoManual = 1004,
    kCtlAutoConnect = 1005,
    kCtlDayFirst = 1011,  // seven day checks, 1011 to 1017, Sunday first
    kCtlWindow = 1018, kCtlStart = 1019, kCtlEnd = 1020, kCtlShare = 1021, kCtlTransfer = 1022,
    kCtlBlock = 1023,
    kIdsBadWindow = 24653,
  };
  explicit CDlgUsrConfigOptionGeneralModify(SFCUserConfiguration* configuration);
  void OnChange(int id) override;
  void OnOK() override;

 private:
  void EnableWindow();
  SFCUserConfiguration* configuration_;
  SFCClientConnectionPreferences* prefs_;
};
