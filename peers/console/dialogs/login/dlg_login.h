// CDlgLogin: asks for an administrator's user name and password for one server, with
// the choice to remember the password on this computer. Shown modally; the caller
// reads the answers after IDOK and does the logging on itself.
#pragma once

#include <string>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class QORVDLGS_API CDlgLogin : public COstrelDialog {
 public:
  // Template and control ids (the plug-in's resource file holds the template).
  enum : int { kTemplateId = 21100, kCtlServer = 1001, kCtlUser = 1003, kCtlPassword = 1005,
               kCtlRemember = 1006 };
  // Message shown when OK is pressed without a user name.
  enum : int { kIdsEnterUserName = 21150 };

  // `host` is shown as the server's name; `user` and `password` are preset. The
  // template loads from the current resource instance, so construct it inside the
  // plug-in's OstrelResourceStack.
  CDlgLogin(const std::string& host, const std::string& user, const std::string& password);

  // The answers, valid after DoModal returned IDOK.
  const std::string& GetUser() const { return user_; }
  const std::string& GetPassword() const { return password_; }
  // True when the user asked to keep the password for the next logon.
  bool GetRemember() const { return remember_; }

  bool OnInitDialog() override;
  // Refuses an empty user name (message box, the dialog stays open).
  void OnOK() override;

 private:
  std::string host_, user_, password_;
  bool remember_ = false;
};
