/*
 * Creates or edits a user. OnInitDialog fills the configuration list and the fields, plus a table
 * of details for an existing user. OnOK checks the name, the password confirmation and the
 * configuration, then StoreNew adds the user through the environment or StoreChanges writes each
 * changed setting. Every refusal goes through Refuse, which keeps the dialog open.
 */
#include "peers/console/dialogs/users/dlg_user_modify.h"

#include <algorithm>
#include <set>

#include "peers/console/dialogs/users/dialog_text.h"
#include "peers/console/dialogs/users/user_dialog_ids.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"

using namespace qorvdlgs;

CDlgUserModify::CDlgUserModify(SFCServer* server, SFCUser* user, CUserEnv* env, int mode)
    : COstrelDialog(kIdUserModify), server_(server), user_(user), env_(env), mode_(mode) {}

std::vector<std::string> CDlgUserModify::Configurations() {
  // A set sorts the names and drops duplicates, so the default appears once even when the server's
  // list also holds it.
  std::set<std::string> names;
  if (server_ != nullptr) {
    SFCUserConfigurations* all = server_->GetUserConfigurations();
    std::string fallback = all->GetDefault();
    if (!fallback.empty()) names.insert(fallback);
    for (int i = 0; i < all->GetCount(); ++i) names.insert(all->GetItemAt(i)->GetName());
  }
  // The user's own configuration is offered even if the server does not list it, so the current
  // value stays selectable.
  if (mode_ == kProperties && !user_->GetConfig().empty()) names.insert(user_->GetConfig());
  return {names.begin(), names.end()};
}

std::vector<std::vector<std::string>> CDlgUserModify::Details() {
  SFCOrganization* parent = user_->GetParent();
  std::string lastBackup = user_->GetLastBackupDate();
  std::string lastLogin = user_->GetLastLoginDate();
  // Rows of label and value: empty dates read "Never", and storage is shown in KB.
  return {
      {"User ID", std::to_string(user_->GetID())},
      {"Organization", parent != nullptr ? parent->GetName() : ""},
      {"Data folder", user_->GetDataPath()},
      {"Last backup", lastBackup.empty() ? "Never" : lastBackup},
      {"Last login", lastLogin.empty() ? "Never" : lastLogin},
      {"Last client computer", user_->GetLastHost()},
      {"Client version", user_->GetVersion()},
      {"Storage", std::to_string(user_->GetStorageSize()) + " KB"},
      {"Moved to another server", user_->GetMoved() ? "Yes" : "No"},
  };
}

bool CDlgUserModify::OnInitDialog() {
  // Returning false refuses to open without a user or an environment.
  if (user_ == nullptr || env_ == nullptr) return false;
  SetItems(kUserConfiguration, Configurations());
  if (mode_ == kNew) {
    SetCaption("New User");
    SetText(kUserName, user_->GetName());
    // A new user starts with the server's default configuration, active and unprotected, and
    // without the details table.
    SetText(kUserConfiguration, server_ != nullptr
                                    ? server_->GetUserConfigurations()->GetDefault()
                                    : std::string());
    SetCheck(kUserActive, true);
    SetCheck(kUserProtected, false);
    Show(kUserDetails, false);
    return true;
  }
  SetCaption("Properties of " + user_->GetName());
  SetText(kUserName, user_->GetName());
  SetText(kUserConfiguration, user_->GetConfig());
  SetCheck(kUserActive, user_->GetActive() != 0);
  SetCheck(kUserProtected, user_->GetProtected() != 0);
  SetRows(kUserDetails, Details());
  return true;
}

void CDlgUserModify::Refuse(const std::string& text) {
  OstrelMessageBox(text, Caption(), MB_OK | MB_ICONERROR);
}

bool CDlgUserModify::StoreNew(const std::string& name) {
  user_->SetName(name);  // not stored yet: the values only wait for Add
  user_->SetPassword(GetText(kUserPassword));
  user_->SetConfig(TrimmedText(*this, kUserConfiguration));
  // A failed Add is reported with the environment's error, and the dialog stays open.
  if (!env_->Add(user_)) {
    Refuse(CEnv::GetLastError());
    return false;
  }
  // The server adds a user active and unprotected. The user is the tree's now, so a
  // refused flag is only reported: the dialog ends as stored either way.
  if ((!GetCheck(kUserActive) && !user_->SetActive(0)) ||
      (GetCheck(kUserProtected) && !user_->SetProtected(1))) {
    Refuse(SFCObject::GetLastError());
  }
  return true;
}

bool CDlgUserModify::StoreChanges(const std::string& name) {
  // Each setting is written only when it differs from the stored one, and the first refusal stops
  // the rest.
  if (name != user_->GetName() && !user_->SetName(name, 0)) {
    Refuse(SFCObject::GetLastError());
    return false;
  }
  std::string configuration = TrimmedText(*this, kUserConfiguration);
  if (configuration != user_->GetConfig() && !user_->SetConfig(configuration)) {
    Refuse(SFCObject::GetLastError());
    return false;
  }
  // An empty password field keeps the current password; a new one is stored by saving the
  // environment.
  if (!GetText(kUserPassword).empty()) {
    user_->SetPassword(GetText(kUserPassword));
    if (!env_->Save()) {
      Refuse(CEnv::GetLastError());
      return false;
    }
  }
  int active = GetCheck(kUserActive) ? 1 : 0;
  if (active != user_->GetActive() && !user_->SetActive(active)) {
    Refuse(SFCObject::GetLastError());
    return false;
  }
  int isProtected = GetCheck(kUserProtected) ? 1 : 0;
  if (isProtected != user_->GetProtected() && !user_->SetProtected(isProtected)) {
    Refuse(SFCObject::GetLastError());
    return false;
  }
  return true;
}

void CDlgUserModify::OnOK() {
  std::string name = TrimmedText(*this, kUserName);
  if (name.empty()) return Refuse("Enter a name for the user.");
  // The fields are compared untrimmed, so blanks count as part of the password.
  if (GetText(kUserPassword) != GetText(kUserConfirm)) {
    return Refuse("The password and its confirmation differ.");
  }
  // An existing user may keep an empty configuration; a new one may not.
  if (mode_ == kNew && TrimmedText(*this, kUserConfiguration).empty()) {
    return Refuse("Choose a configuration for the user.");
  }
  bool stored = mode_ == kNew ? StoreNew(name) : StoreChanges(name);
  // The dialog ends only when storing succeeded, and StoreNew counts a refused flag as stored.
  if (stored) EndDialog(IDOK);
}
