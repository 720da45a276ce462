/*
 * Shows the restricted-logon notice with "user @ host" and an unticked box. OK and Cancel both
 * read the box before ending, so GetDoNotShowAgain gives the user's choice either way.
 */
#include "peers/console/dialogs/login/dlg_login_notice.h"

CDlgLoginNotice::CDlgLoginNotice(const std::string& host, const std::string& user)
    : COstrelDialog(kTemplateId), host_(host), user_(user) {}

bool CDlgLoginNotice::OnInitDialog() {
  SetText(kCtlServer, user_ + " @ " + host_);
  SetCheck(kCtlDoNotShow, false);
  return true;
}

void CDlgLoginNotice::OnOK() {
  doNotShowAgain_ = GetCheck(kCtlDoNotShow);
  EndDialog(IDOK);
}

void CDlgLoginNotice::OnCancel() {
  doNotShowAgain_ = GetCheck(kCtlDoNotShow);
  EndDialog(IDCANCEL);
}
