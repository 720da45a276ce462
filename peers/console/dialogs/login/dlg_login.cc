#include "peers/console/dialogs/login/dlg_login.h"

#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"

CDlgLogin::CDlgLogin(const std::string& host, const std::string& user,
                     const std::string& password)
    : COstrelDialog(kTemplateId), host_(host), user_(user), password_(password) {}

bool CDlgLogin::OnInitDialog() {
  SetText(kCtlServer, host_);
  SetText(kCtlUser, user_);
  SetText(kCtlPassword, password_);
  SetCheck(kCtlRemember, remember_);
  return true;
}

void CDlgLogin::OnOK() {
  std::string user = GetText(kCtlUser);
  // A name of blanks is no name: the server would refuse it with a less helpful text.
  if (user.find_first_not_of(" \t") == std::string::npos) {
    OstrelMessageBox(OstrelLoadString(kIdsEnterUserName), Caption(), MB_OK | MB_ICONWARNING);
    return;
  }
  user_ = user;
  password_ = GetText(kCtlPassword);
  remember_ = GetCheck(kCtlRemember);
  EndDialog(IDOK);
}
