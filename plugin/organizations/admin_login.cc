/*
 * Gets an administrator login for a host. It uses the name and password stored for that host; only
 * when no password is stored does it ask through the logon dialog, prefilled with the stored name.
 */
#include "plugin/organizations/admin_login.h"

#include "peers/console/dialogs/login/dlg_login.h"
#include "peers/console/host/host_services.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/serverlist/server_list.h"

bool AdminLoginFor(const std::string& host, std::string& admin, std::string& password) {
  admin = OstrelGetProfileString("CALVARA_LOGINS", host, "");
  std::string stored = OstrelGetProfileString("CALVARA_STG", StoredPasswordKey(host), "");
  password = SFCServer::Decrypt(stored);
  // An empty stored password means none was kept, so the dialog is shown. Cancelling it returns
  // false.
  if (!stored.empty()) return true;
  CDlgLogin login(host, admin, "");
  if (login.DoModal() != IDOK) return false;
  admin = login.GetUser();
  password = login.GetPassword();
  return true;
}
