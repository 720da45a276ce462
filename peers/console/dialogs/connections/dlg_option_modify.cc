/*
 * Two dialogs, each with a server form and a configuration form. The backup dialog picks its OnOK
 * branch by whether `server_` is set; the restore dialog picks its branch by whether `options_` is
 * set. Server forms write through SFCServer calls. Configuration forms set the option object and
 * then store the configuration through `env_`. Every path closes only after qorvdlgs::Stored
 * accepts the result.
 */
#include "peers/console/dialogs/connections/dlg_option_modify.h"

#include "peers/console/dialogs/connections/refusal.h"
#include "peers/console/envs/env.h"
#include "peers/console/objectmodel/sfc_config_parts.h"
#include "peers/console/objectmodel/sfc_server.h"

// ---- Backup options

CDlgUsrConfigOptionBackupModify::CDlgUsrConfigOptionBackupModify(SFCServer* server)
    : COstrelDialog(kTemplateServer), server_(server) {
  // Without the text, the new-user fields are loaded but hidden.
  LoadServer();
}

CDlgUsrConfigOptionBackupModify::CDlgUsrConfigOptionBackupModify(const std::string& text,
                                                                 SFCServer* server)
    : COstrelDialog(kTemplateServer), server_(server), withNewUser_(true) {
  LoadServer();
  // The server's text wins, and `text` is filled in only when the server has none.
  if (GetText(kCtlNewUserText).empty()) SetText(kCtlNewUserText, text);
}

void CDlgUsrConfigOptionBackupModify::LoadServer() {
  int o[4] = {};
  server_->GetBackupOptions(o[0], o[1], o[2], o[3]);
  for (int i = 0; i < 4; ++i) SetNumber(kCtlOption1 + i, o[i]);
  int value = 0;
  std::string text;
  server_->GetCreateUserParams(value, text);
  SetNumber(kCtlNewUserValue, value);
  SetText(kCtlNewUserText, text);
  // Shown or hidden together, following `withNewUser_`.
  for (int id : {kCtlNewUserValue, kCtlNewUserText}) Show(id, withNewUser_);
}

CDlgUsrConfigOptionBackupModify::CDlgUsrConfigOptionBackupModify(SFCBackupOptions* options,
                                                                 CUserConfigurationEnv* env)
    : COstrelDialog(kTemplateConfiguration), options_(options), env_(env) {
  SetNumber(kCtlMethod, options_->GetDefaultBackupMethod());
  SetCheck(kCtlPkgSizeOn, options_->GetBackupPkgSizeEnabled() != 0);
  SetNumber(kCtlPkgSize, static_cast<int>(options_->GetBackupPkgSize()));
  SetCheck(kCtlLowDiskOn, options_->GetLowDiskSpaceLimitEnabled() != 0);
  SetNumber(kCtlLowDisk, options_->GetLowDiskSpaceLimit());
  SetNumber(kCtlMaxFileSize, options_->GetMaxFileSize());
  SetCheck(kCtlShowIcons, options_->GetShowIcons() != 0);
  int n[6] = {};
  options_->GetUserNotification(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
  for (int i = 0; i < 6; ++i) SetCheck(kCtlNotify1 + i, n[i] != 0);
}

void CDlgUsrConfigOptionBackupModify::OnOK() {
  if (server_ != nullptr) {
    // The four options are stored first. If they are refused, the new-user parameters are never
    // sent.
    if (!qorvdlgs::Stored(server_->SetBackupOptions(GetNumber(kCtlOption1), GetNumber(kCtlOption2),
                                                    GetNumber(kCtlOption3), GetNumber(kCtlOption4)),
                          Caption())) {
      return;
    }
    // Sent only by the form built with text.
    if (withNewUser_ &&
        !qorvdlgs::Stored(server_->SetCreateUserParams(GetNumber(kCtlNewUserValue),
                                                       GetText(kCtlNewUserText)),
                          Caption())) {
      return;
    }
    EndDialog(IDOK);
    return;
  }
  // `env_` is dereferenced below without a check, so this form needs a non-null environment.
  options_->SetDefaultBackupMethod(GetNumber(kCtlMethod));
  options_->SetBackupPkgSizeEnabled(GetCheck(kCtlPkgSizeOn) ? 1 : 0);
  options_->SetBackupPkgSize(GetNumber(kCtlPkgSize));
  options_->SetLowDiskSpaceLimitEnabled(GetCheck(kCtlLowDiskOn) ? 1 : 0);
  options_->SetLowDiskSpaceLimit(GetNumber(kCtlLowDisk));
  options_->SetMaxFileSize(GetNumber(kCtlMaxFileSize));
  options_->SetShowIcons(GetCheck(kCtlShowIcons) ? 1 : 0);
  int n[6];
  for (int i = 0; i < 6; ++i) n[i] = GetCheck(kCtlNotify1 + i) ? 1 : 0;
  options_->SetUserNotification(n[0], n[1], n[2], n[3], n[4], n[5]);
  if (!qorvdlgs::Stored(env_->SaveConfiguration(), Caption())) return;
  EndDialog(IDOK);
}

// ---- Restore options

CDlgUsrConfigOptionRestoreModify::CDlgUsrConfigOptionRestoreModify(SFCServer* server)
    : COstrelDialog(kTemplateId), server_(server) {
  std::string location;
  int prompt = 0;
  server_->GetRestoreOptions(location, prompt);
  SetText(kCtlLocation, location);
  SetCheck(kCtlPrompt, prompt != 0);
}

CDlgUsrConfigOptionRestoreModify::CDlgUsrConfigOptionRestoreModify(SFCServer* server,
                                                                   SFCRestoreOptions* options,
                                                                   CUserConfigurationEnv* env)
    : COstrelDialog(kTemplateId), server_(server), options_(options), env_(env) {
  SetText(kCtlLocation, options_->GetDefaultLocation());
  SetCheck(kCtlPrompt, options_->GetPromptBeforeOverwrite() != 0);
}

void CDlgUsrConfigOptionRestoreModify::OnOK() {
  // Read once and used by both branches.
  int prompt = GetCheck(kCtlPrompt) ? 1 : 0;
  // The server form writes through the server at once; the configuration form changes `options_`
  // and stores through `env_`.
  if (options_ == nullptr) {
    if (!qorvdlgs::Stored(server_->SetRestoreOptions(GetText(kCtlLocation), prompt), Caption())) {
      return;
    }
  } else {
    options_->SetDefaultLocation(GetText(kCtlLocation));
    options_->SetPromptBeforeOverwrite(prompt);
    if (!qorvdlgs::Stored(env_->SaveConfiguration(), Caption())) return;
  }
  EndDialog(IDOK);
}
