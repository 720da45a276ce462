// The backup and restore options dialogs, for the server's own options and for one
// configuration's. The server forms store at once through SFCServer; the
// configuration forms change the configuration's options and store the whole
// configuration through its environment. A refused store is shown with the object
// model's text and the dialog stays open. Made inside the plug-in's resource stack.
#pragma once

#include <string>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCServer;
class SFCBackupOptions;
class SFCRestoreOptions;
class CUserConfigurationEnv;

class QORVDLGS_API CDlgUsrConfigOptionBackupModify : public COstrelDialog {
 public:
  enum : int {
    kTemplateServer = 24604,  // the four server options, and the new-user parameters
    kTemplateConfiguration = 24605,
    // Server form.
    kCtlOption1 = 1001, kCtlOption2 = 1002, kCtlOption3 = 1003, kCtlOption4 = 1004,
    kCtlNewUserValue = 1005, kCtlNewUserText = 1006,
    // Configuration form.
    kCtlMethod = 1011, kCtlPkgSizeOn = 1012, kCtlPkgSize = 1013, kCtlLowDiskOn = 1014,
    kCtlLowDisk = 1015, kCtlMaxFileSize = 1016, kCtlShowIcons = 1017,
    kCtlNotify1 = 1021,  // six notification checks, 1021 to 1026
  };
  // The server's backup options; with `text` (the general node's form) also the
  // parameters of new users, the text preset to `text` when the server has none.
  explicit CDlgUsrConfigOptionBackupModify(SFCServer* server);
  CDlgUsrConfigOptionBackupModify(const std::string& text, SFCServer* server);
  // A configuration's backup options, stored through `env`.
  CDlgUsrConfigOptionBackupModify(SFCBackupOptions* options, CUserConfigurationEnv* env);
  void OnOK() override;

 private:
  void LoadServer();
  SFCServer* server_ = nullptr;
  bool withNewUser_ = false;
  SFCBackupOptions* options_ = nullptr;
  CUserConfigurationEnv* env_ = nullptr;
};

class QORVDLGS_API CDlgUsrConfigOptionRestoreModify : public COstrelDialog {
 public:
  enum : int { kTemplateId = 24606, kCtlLocation = 1001, kCtlPrompt = 1002 };
  // The server's restore options.
  explicit CDlgUsrConfigOptionRestoreModify(SFCServer* server);
  // A configuration's restore options, stored through `env`.
  CDlgUsrConfigOptionRestoreModify(SFCServer* server, SFCRestoreOptions* options,
                                   CUserConfigurationEnv* env);
  void OnOK() override;

 private:
  SFCServer* server_;
  SFCRestoreOptions* options_ = nullptr;
  CUserConfigurationEnv* env_ = nullptr;
};
