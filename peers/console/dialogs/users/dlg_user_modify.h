// The user dialog: a new user (mode 1) or the properties of one (mode 0): name,
// password, configuration, active and protected, and for an existing user what the
// server records of it. It stores through the object model itself.
#pragma once

#include <string>
#include <vector>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCServer;
class SFCUser;
class CUserEnv;

class QORVDLGS_API CDlgUserModify : public COstrelDialog {
 public:
  enum Mode { kProperties = 0, kNew = 1 };

  // kNew: `user` is a new one (not stored); DoModal's IDOK means `env` took it over,
  // anything else leaves it with the caller. kProperties: `user` is stored and `env`
  // its environment. For an existing user an empty password field leaves the
  // password as it is.
  CDlgUserModify(SFCServer* server, SFCUser* user, CUserEnv* env, int mode);

  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Refuse(const std::string& text);
  bool StoreNew(const std::string& name);
  bool StoreChanges(const std::string& name);
  // The configurations to offer: the default, those the server object knows, the
  // user's own; sorted, each once.
  std::vector<std::string> Configurations();
  std::vector<std::vector<std::string>> Details();

  SFCServer* server_;
  SFCUser* user_;
  CUserEnv* env_;
  int mode_;
};
