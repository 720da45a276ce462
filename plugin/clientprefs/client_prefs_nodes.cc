// The nodes of a configuration's client connection preferences.
#include "plugin/clientprefs/client_prefs_nodes.h"

#include "peers/console/dialogs/connections/dlg_client_connections.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "platform/locale.h"
#include "plugin/clientprefs/configuration_context.h"
#include "plugin/clientprefs/throttling_text.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/serverconfig/protocol_switches.h"

// Makes each node class of this file creatable at run time through the class registry.
OSTREL_IMPLEMENT_DYNCREATE(CClntConnectionPreferencesTI);
OSTREL_IMPLEMENT_DYNCREATE(CClntConnectionOptionsTI);
OSTREL_IMPLEMENT_DYNCREATE(CFileTI);
OSTREL_IMPLEMENT_DYNCREATE(CModemTI);
OSTREL_IMPLEMENT_DYNCREATE(CTcpIpTI);
OSTREL_IMPLEMENT_DYNCREATE(CAutoTcpIpConTI);
OSTREL_IMPLEMENT_DYNCREATE(CAutoSWUpdateConTI);
OSTREL_IMPLEMENT_DYNCREATE(CSOAutoClntInstallTI);
OSTREL_IMPLEMENT_DYNCREATE(CSOAutoClntUpdateTI);

namespace {

// Row labels come from consecutive string ids after IDS_CP_LABEL_FIRST: offsets 0–4 for TCP/IP,
// 5–11 for modem, 12–13 for shared folder and 14–17 for automatic TCP/IP. General options use
// offsets 0–8 of their own block.
std::string Label(int offset) { return PluginString(IDS_CP_LABEL_FIRST + offset); }
std::string GeneralLabel(int offset) { return PluginString(IDS_CP_GENERAL_LABEL_FIRST + offset); }

// Kinds 0, 3 and 4 have their own text; every other kind, 1 and 2 included, shares the one
// fallback string.
std::string ScheduleKindText(int kind) {
  switch (kind) {
    case 0:
      return PluginString(IDS_CP_SCHEDULE_0);
    case 3:
      return PluginString(IDS_CP_SCHEDULE_3);
    case 4:
      return PluginString(IDS_CP_SCHEDULE_4);
    default:
      return PluginString(IDS_CP_SCHEDULE_OTHER);
  }
}

}  // namespace

// Starts at the node itself and climbs the parent chain, returning the first node that implements
// IConfigurationContext; nullptr when none on the chain does.
IConfigurationContext* FindConfigurationContext(COstrelTreeListItem* node) {
  for (; node != nullptr; node = node->GetParent()) {
    if (auto* context = dynamic_cast<IConfigurationContext*>(node)) return context;
  }
  return nullptr;
}

// ---- Common

SFCUserConfiguration* CClntSettingsNode::Configuration() {
  // Null when no node on the parent chain carries a context.
  IConfigurationContext* context = FindConfigurationContext(this);
  return context != nullptr ? context->GetConfiguration() : nullptr;
}

CUserConfigurationEnv* CClntSettingsNode::Environment() {
  IConfigurationContext* context = FindConfigurationContext(this);
  return context != nullptr ? context->GetConfigurationEnv() : nullptr;
}

// Null carries through: no context or no configuration gives nullptr here.
SFCClientConnectionPreferences* CClntSettingsNode::Preferences() {
  SFCUserConfiguration* configuration = Configuration();
  return configuration != nullptr ? configuration->GetClientConnectionPreferences() : nullptr;
}

// ---- Connection types

int CFileTI::GetIcon() { return IconIndex("Dirtree2.ico"); }
int CModemTI::GetIcon() { return IconIndex("Network3.ico"); }
int CTcpIpTI::GetIcon() { return IconIndex("network_icon_01.ico"); }

// Fills `rows` as label and value pairs from the getter for this node's connection type; integers
// are written as decimal strings.
bool CClntConPrefBaseTI::ReadRows(Rows& rows) {
  SFCClientConnectionPreferences* p = Preferences();
  std::string t1, t2, t5;
  int i3 = 0, i4 = 0, i6 = 0, i7 = 0;
  // type_ picks which getter runs; any type other than modem or shared folder reads the TCP/IP
  // properties.
  if (type_ == SFCClientConnectionPreferences::kModem) {
    p->GetModemConnectionProperties(t1, t2, i3, i4, t5, i6, i7);
    rows = {{Label(5), t1}, {Label(6), t2}, {Label(7), std::to_string(i3)},
            {Label(8), std::to_string(i4)}, {Label(9), t5}, {Label(10), std::to_string(i6)},
            {Label(11), std::to_string(i7)}};
  } else if (type_ == SFCClientConnectionPreferences::kSharedFolder) {
    p->GetFileConnectionProperties(t1, i3);
    rows = {{Label(12), t1}, {Label(13), std::to_string(i3)}};
  } else {
    p->GetTCPIPConnectionProperties(t1, t2, i3, i4, t5);
    rows = {{Label(0), t1}, {Label(1), t2}, {Label(2), std::to_string(i3)},
            {Label(3), std::to_string(i4)}, {Label(4), t5}};
  }
  // Appended for every type: the flag is 1 when the preferences' current type is the one this node
  // shows.
  rows.emplace_back(PluginString(IDS_CP_IN_USE), FlagText(p->GetType() == type_ ? 1 : 0));
  return true;
}

bool CClntConPrefBaseTI::Edit() {
  CDlgUsrConfigOptionNetworkModify dialog(Preferences(), type_, Environment());
  // True only when the dialog is closed with OK.
  return dialog.DoModal() == IDOK;
}

int CClntConPrefBaseTI::TreeMenuInfo(OstrelMenu& menu) {
  // The menu resource lives in the plug-in, so its resource handle is pushed for the load.
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(IDM_CP_CONNECTION, menu) ? 1 : 0;
}

int CClntConPrefBaseTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  // The test is disabled for the shared folder type, matching Command, which returns 0 for it.
  if (command == kCmdConnectionTest) {
    enable = type_ == SFCClientConnectionPreferences::kSharedFolder ? 0 : 1;
    check = 0;
    return 1;
  }
  return CClntSettingsNode::InitMenuInfo(command, enable, check, flag);
}

int CClntConPrefBaseTI::Command(COstrelTLItemList& selection, int command, int extra,
                                void* data) {
  // Properties on a connection node is treated as the generic properties command and handled by
  // the base class.
  if (command == kCmdConnectionProperties) command = kCmdProperties;
  if (command != kCmdUseConnectionType && command != kCmdConnectionTest) {
    return CClntSettingsNode::Command(selection, command, extra, data);
  }
  SFCClientConnectionPreferences* p = Preferences();
  if (p == nullptr) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  if (command == kCmdUseConnectionType) {
    CUserConfigurationEnv* env = Environment();
    // SetType runs first, and the save runs only if it succeeded; with an environment the whole
    // configuration is saved, otherwise just the preferences. Either failure shows the last error
    // and still counts as handled.
    if (!p->SetType(type_) || !(env != nullptr ? env->SaveConfiguration() : p->Save())) {
      ShowLastError();
      return 1;
    }
    if (COstrelTreeListItem* parent = GetParent()) {
      parent->SetInvalid();
      parent->SetRedraw();  // its page names the type in use
    }
    // This node rebuilds too, since its in-use row depends on the type just set.
    Rebuild();
    return 1;
  }
  // Only the two testable types go further; a shared folder test is left unhandled.
  if (type_ == SFCClientConnectionPreferences::kSharedFolder) return 0;
  int ok = 0;
  if (type_ == SFCClientConnectionPreferences::kTcpIp) {
    ok = p->TestTCPIPConnection();
  } else {
    // Only the modem test shows a wait cursor, held for the scope of this block.
    COstrelWaitCursor wait;
    ok = p->TestModemConnection();
  }
  // Success shows the plug-in's OK text captioned with the node name; any result other than 1
  // shows the last error.
  if (ok == 1) {
    OstrelMessageBox(PluginString(IDS_CP_TEST_OK), name_, MB_OK | MB_ICONINFORMATION);
  } else {
    ShowLastError();
  }
  return 1;
}

// ---- Automatic TCP/IP

int CAutoTcpIpConTI::GetIcon() { return IconIndex("Synchro.ico"); }

bool CAutoTcpIpConTI::ReadRows(Rows& rows) {
  // Zeroed so the rows hold 0 for any value the getter leaves unset.
  int a[4] = {};
  Preferences()->GetAutoTCPIP(a[0], a[1], a[2], a[3]);
  rows = {{Label(14), FlagText(a[0])}, {Label(15), std::to_string(a[1])},
          {Label(16), std::to_string(a[2])}, {Label(17), std::to_string(a[3])}};
  return true;
}

bool CAutoTcpIpConTI::Edit() {
  CDlgUsrConfigOptionAutoTcpModify dialog(Preferences(), Environment());
  return dialog.DoModal() == IDOK;
}

// ---- General options

int CClntConnectionOptionsTI::GetIcon() { return IconIndex("generic_.ico"); }

bool CClntConnectionOptionsTI::ReadRows(Rows& rows) {
  SFCClientConnectionPreferences* p = Preferences();
  int kind = 0, v1 = 0, v2 = 0;
  // Only the kind of the new schedule appears in the rows, through ScheduleKindText.
  Configuration()->GetSchedules()->GetNewSchedule(kind, v1, v2);
  int flags[8] = {};
  int start = 0, end = 0, share = 0;
  unsigned transfer = 0, block = 0;
  // Fills the eight flags, start, end, share, transfer and block; the flags, start and end become
  // one window text formatted with the current locale's time pattern.
  p->GetNetworkThrottlingProperties(flags, start, end, share, transfer, block);
  // Share and transfer are formatted with units: for example, 50 becomes "50 %" (%% prints a
  // literal percent sign) and 200 becomes "200 MB".
  rows = {{GeneralLabel(0), std::to_string(p->GetRetry())},
          {GeneralLabel(1), FlagText(p->GetPromptBeforeSend())},
          {GeneralLabel(2), std::to_string(p->GetResponseTime())},
          {GeneralLabel(3), FlagText(p->GetAutoConnectManual())},
          {GeneralLabel(4), FlagText(p->GetAutoConnectAuto())},
          {GeneralLabel(5), ScheduleKindText(kind)},
          {GeneralLabel(6), ThrottlingWindowText(flags, start, end,
                                                 platform::CurrentLocale().timePattern)},
          {GeneralLabel(7), OstrelFormatString("%d %%", share)},
          {GeneralLabel(8), OstrelFormatString("%u MB", transfer)}};
  return true;
}

bool CClntConnectionOptionsTI::Edit() {
  CDlgUsrConfigOptionGeneralModify dialog(Configuration());
  return dialog.DoModal() == IDOK;
}

// ---- The preferences node

int CClntConnectionPreferencesTI::GetIcon() { return IconIndex("Connect.ico"); }

// Children come in a fixed order: general options; shared folder and modem only when the protocol
// switches enable them; then TCP/IP and automatic TCP/IP always.
int CClntConnectionPreferencesTI::LoadChildren() {
  // Held for the whole load so that every PluginString caption is read from the plug-in's
  // resources.
  OstrelResourceStack resources(GetResourceHandle());
  ProtocolSwitches switches = ReadProtocolSwitches();
  // Each child takes this node's owner before it is added and initialized with its caption.
  auto add = [this](std::unique_ptr<CPluginNode> child, int caption) {
    child->SetOwner(GetOwner());
    AddChild(std::move(child))->Initialize(this, PluginString(caption));
  };
  add(std::make_unique<CClntConnectionOptionsTI>(), IDS_CP_GENERAL);
  if (switches.folder) add(std::make_unique<CFileTI>(), IDS_CP_FILE);
  if (switches.modem) add(std::make_unique<CModemTI>(), IDS_CP_MODEM);
  add(std::make_unique<CTcpIpTI>(), IDS_CP_TCPIP);
  add(std::make_unique<CAutoTcpIpConTI>(), IDS_CP_AUTO_TCPIP);
  return 1;
}

void CClntConnectionPreferencesTI::GetPageData(std::string& caption, std::string& image,
                                               std::string& comment) {
  caption = name_;
  image = "node_connection_preferences.gif";
  comment.clear();
  IConfigurationContext* context = FindConfigurationContext(this);
  SFCUserConfiguration* configuration = context ? context->GetConfiguration() : nullptr;
  // Without a configuration context the page keeps an empty comment.
  if (configuration == nullptr) return;
  int type = configuration->GetClientConnectionPreferences()->GetType();
  // Types 1 to 3 map to consecutive ids from IDS_CP_TYPE_FIRST; for example, type 2 reads
  // IDS_CP_TYPE_FIRST + 1. Any other type gives an empty name.
  std::string typeName = type >= 1 && type <= 3 ? PluginString(IDS_CP_TYPE_FIRST + type - 1) : "";
  // Both parts are HTML-escaped because the comment is page markup.
  comment = OstrelHtmlEscape(PluginString(IDS_CP_TYPE_IN_USE)) + ": " + OstrelHtmlEscape(typeName);
}

// ---- Fixed pages

int CFixedUpdatePageTI::GetIcon() { return IconIndex("Books5.ico"); }

void CFixedUpdatePageTI::GetPageData(std::string& caption, std::string& image,
                                     std::string& comment) {
  caption = name_;
  image = "node_folder_log.gif";
  // The comment is fixed HTML, not read from the server, and ends with a navigation link to a
  // fixed configuration path.
  comment = "User Name: Sample User<br>active: Yes<br>proctected: No<br>" +
            NavigationLink("Go to assigned configuration",
                           "/Pelloric Server Admin/All Configurations/Configuration Default",
                           "Go to assigned configuration");
}
