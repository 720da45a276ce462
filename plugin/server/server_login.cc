/*
 * Connects to one host, then finds credentials in this order: a handed-over first logon, then the
 * remembered user and password, then the login dialog. It logs on and starts the session. The user
 * and the remember choice are written back to the profile. A restricted logon (result 2) shows a
 * notice once per host and user until the user declines it.
 */
#include "plugin/server/server_login.h"

#include "peers/console/dialogs/login/dlg_login.h"
#include "peers/console/dialogs/login/dlg_login_notice.h"
#include "peers/console/host/dialog.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "plugin/fleet/fleet_probe.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/server/server_resources.h"
#include "plugin/serverlist/server_list.h"

namespace {

void ShowServerError() {
  OstrelMessageBox(SFCObject::GetLastError(), PluginString(kIdsServerErrorCaption),
                   MB_OK | MB_ICONERROR);
}

}  // namespace

ServerLoginResult ConnectAndLogin(const ServerLoginRequest& request) {
  ServerLoginResult result;
  auto server = std::make_unique<SFCServer>();
  // The fleet page's background query may hold the host's one connection for a moment.
  WaitForFleetProbe(request.host);
  if (!server->Connect(request.host, static_cast<int>(request.port))) {
    ShowServerError();
    return result;
  }

  const std::string storeKey = StoredPasswordKey(request.host);
  std::string user = OstrelGetProfileString(kProfileLogins, request.host, "");
  std::string password;
  bool remember = false;
  // A non-empty stored value means the user chose to remember the password earlier.
  std::string stored = OstrelGetProfileString(kProfileStore, storeKey, "");
  if (!stored.empty()) {
    password = SFCServer::Decrypt(stored);
    remember = true;
  }
  if (!request.firstUser.empty()) {
    user = request.firstUser;
    password = request.firstPassword;
    remember = false;  // handed over precisely because it is not to be kept
  }
  // The dialog opens only when no password is known; cancelling returns an empty result without an
  // error box.
  if (password.empty()) {
    CDlgLogin dialog(request.host, user, password);
    if (dialog.DoModal() != IDOK) return result;
    user = dialog.GetUser();
    password = dialog.GetPassword();
    remember = dialog.GetRemember();
  }

  OstrelWriteProfileString(kProfileLogins, request.host, user);
  // Writing an empty value when not remembering erases a password that was kept before.
  OstrelWriteProfileString(kProfileStore, storeKey, remember ? SFCServer::Encrypt(password) : "");

  int loginResult = server->Login(user, password);
  // A login result of 0 is a refused logon; a failed Startup is handled the same way.
  if (loginResult == 0 || !server->Startup()) {
    ShowServerError();
    server.reset();
    // Forgets the stored password so the next attempt asks again instead of repeating a failing
    // one.
    OstrelWriteProfileString(kProfileStore, storeKey, "");
    return result;
  }

  const std::string notifyKey = request.host + "\\" + user;
  // The default "Yes" shows the notice until the user ticks do-not-show-again for this host and
  // user.
  if (loginResult == 2 && OstrelGetProfileString(kProfileNotify, notifyKey, "Yes") != "No") {
    CDlgLoginNotice notice(request.host, user);
    notice.DoModal();
    OstrelWriteProfileString(kProfileNotify, notifyKey, notice.GetDoNotShowAgain() ? "No" : "Yes");
  }

  // Marks the server connected; the node's destructor and Disconnect clear it again.
  OstrelWriteProfileString(kProfileConnected, storeKey, "Yes");
  result.server = std::move(server);
  result.loginResult = loginResult;
  result.passwordRemembered = remember;
  return result;
}
