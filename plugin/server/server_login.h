// Connecting and logging on to one server for its node: the remembered logon of the
// console user (application profile sections CALVARA_LOGINS, CALVARA_STG,
// CALVARA_NOTIFY and CALVARA_CTD), the login dialog when no password is known, and
// the notice after a restricted logon. Runs on the UI thread.
#pragma once

#include <memory>
#include <string>

#include "peers/console/objectmodel/sfc_server.h"

// Profile sections and their keys.
inline constexpr const char kProfileLogins[] = "CALVARA_LOGINS";  // host -> last user
inline constexpr const char kProfileStore[] = "CALVARA_STG";      // user\host -> password
inline constexpr const char kProfileNotify[] = "CALVARA_NOTIFY";  // host\user -> Yes/No
inline constexpr const char kProfileConnected[] = "CALVARA_CTD";  // user\host -> Yes/""
// CALVARA_STG and CALVARA_CTD are keyed by StoredPasswordKey(host) (server_list.h).

struct ServerLoginRequest {
  std::string host;
  unsigned port = 0;
  // Credentials handed over for this connection only (a server just added whose
  // password is not to be kept); empty when none.
  std::string firstUser, firstPassword;
};

struct ServerLoginResult {
  std::unique_ptr<SFCServer> server;  // null when the logon failed
  int loginResult = 0;                // 1, or 2 for a restricted administrator
  bool passwordRemembered = false;    // the password is kept in CALVARA_STG
};

// Connects, logs on and starts the server's session. Every failure has been shown in
// an error box with the object model's text (caption: string resource
// kIdsServerErrorCaption of server_resources.h) when this returns without a server; a refused logon also
// forgets the remembered password. Must run inside the plug-in's resource stack.
ServerLoginResult ConnectAndLogin(const ServerLoginRequest& request);
