/*
 * Fills and reads the server picker page. OnSetActive offers the listed servers not in leaveOut
 * that have a remembered password or a connected mark in the profile. TakeChoices maps the
 * selected rows back to those entries, and ShowMessages and ShowEnd then turn the page from
 * choosing to showing the copy's progress and its closing text.
 */
#include "plugin/serverlist/copy_targets_page.h"

#include <strings.h>

#include "peers/console/host/host_services.h"
#include "plugin/framework/plugin_base.h"

std::vector<ServerEntry> DlgCopyTargets::OfferedServers(const std::vector<std::string>& leaveOut) {
  std::vector<ServerEntry> offered;
  for (ServerEntry& entry : ReadServerList()) {
    bool left = false;
    // Names are compared without regard to case, so "srv1" in leaveOut drops the entry "SRV1".
    for (const std::string& name : leaveOut) left = left || strcasecmp(name.c_str(), entry.name.c_str()) == 0;
    if (left) continue;
    std::string key = StoredPasswordKey(entry.name);
    bool remembered = !OstrelGetProfileString("CALVARA_STG", key, "").empty();
    // Only the exact text "Yes" counts as connected.
    bool connected = OstrelGetProfileString("CALVARA_CTD", key, "") == "Yes";
    if (remembered || connected) offered.push_back(std::move(entry));
  }
  return offered;
}

bool DlgCopyTargets::OnSetActive() {
  // offered_ is kept so that the row indices TakeChoices reads refer to the same entries the list
  // shows.
  offered_ = OfferedServers(leaveOut);
  std::vector<std::vector<std::string>> rows;
  for (const ServerEntry& entry : offered_) rows.push_back({entry.name, std::to_string(entry.port)});
  SetRows(kCtlServers, rows);
  // The captions are the check boxes' labels; their text is their state.
  Control(kCtlOption1)->tmpl.label = option1Caption;
  Control(kCtlOption2)->tmpl.label = option2Caption;
  SetCheck(kCtlOption1, false);
  SetCheck(kCtlOption2, false);
  Show(kCtlOption1, showOption1);
  Show(kCtlOption2, showOption2);
  for (int id : {kCtlMessages, kCtlClose, kCtlClosing}) Show(id, false);
  return true;
}

void DlgCopyTargets::OnCommand(int id) {
  if (id == kCtlClose && Sheet()) Sheet()->UserButton(IDOK);
}

void DlgCopyTargets::TakeChoices() {
  chosen.clear();
  const OstrelControl* list = Control(kCtlServers);
  for (size_t row = 0; list && row < offered_.size(); ++row) {
    // Rows past offered_ are ignored, and a missing list control leaves chosen empty.
    if (list->selected.count(row)) chosen.push_back(offered_[row]);
  }
  // A hidden option is false whatever its box holds.
  option1 = showOption1 && GetCheck(kCtlOption1);
  option2 = showOption2 && GetCheck(kCtlOption2);
}

void DlgCopyTargets::ShowMessages() {
  for (int id : {kCtlPrompt, kCtlServers, kCtlOption1, kCtlOption2}) Enable(id, false);
  Show(kCtlMessages, true);
  Show(kCtlClose, true);
}

void DlgCopyTargets::ShowEnd(int count) {
  for (int id : {kCtlPrompt, kCtlServers, kCtlOption1, kCtlOption2}) Show(id, false);
  Show(kCtlClosing, true);
  SetText(kCtlClosing, OstrelFormatString(PluginString(kIdsClosingText).c_str(), count));
}
