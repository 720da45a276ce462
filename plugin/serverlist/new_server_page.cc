#include "plugin/serverlist/new_server_page.h"

#include <cstdlib>

#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/serverlist/server_list.h"

namespace {

DlgNewServer::Browser& CurrentBrowser() {
  // Without a browse library in this build the list is empty; the user types the name.
  static DlgNewServer::Browser browser = [] { return std::vector<std::string>{}; };
  return browser;
}

// The port as a number, 0 when the text is not one from 1 to 65535.
unsigned PortNumber(const std::string& text) {
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value == 0 || value > 65535) return 0;
  return static_cast<unsigned>(value);
}

}  // namespace

DlgNewServer::DlgNewServer(bool edit) : COstrelPropertyPage(kTemplateId), edit_(edit) {}

void DlgNewServer::SetBrowser(Browser browser) { CurrentBrowser() = std::move(browser); }

bool DlgNewServer::OnSetActive() {
  SetItems(kCtlName, CurrentBrowser()());
  SetText(kCtlName, name);
  SetText(kCtlPort, port);
  SetText(kCtlComment, comment);
  Enable(kCtlName, !edit_);
  Show(kCtlHint, edit_);
  if (edit_) SetText(kCtlHint, PluginString(kIdsEditHint));
  if (edit_) tls = ReadServerTls(name);
  SetCheck(kCtlTls, tls.on);
  SetText(kCtlTlsPort, tls.port);
  SetText(kCtlCaFile, tls.caFile);
  SetText(kCtlFingerprint, tls.fingerprint);
  EnableTls();
  return true;
}

ServerTls DlgNewServer::TlsOnPage() {
  ServerTls onPage;
  onPage.on = GetCheck(kCtlTls);
  if (onPage.on) {
    onPage.port = GetText(kCtlTlsPort);
    onPage.caFile = GetText(kCtlCaFile);
    onPage.fingerprint = GetText(kCtlFingerprint);
  }
  return onPage;
}

void DlgNewServer::EnableTls() {
  bool on = GetCheck(kCtlTls);
  for (int id : {kCtlTlsPort, kCtlCaFile, kCtlFingerprint}) Enable(id, on);
}

void DlgNewServer::OnChange(int id) {
  if (id == kCtlTls) EnableTls();
}

void DlgNewServer::OnCommand(int id) {
  if (id != kCtlTest) return;
  ServerTls onPage = TlsOnPage();
  if (int fault = CheckServerTls(onPage)) {
    SetText(kCtlStatus, PluginString(fault));
    return;
  }
  SetText(kCtlStatus, TestConnection(GetText(kCtlName), GetText(kCtlPort), &onPage));
}

std::string DlgNewServer::TestConnection(const std::string& host, const std::string& port,
                                         const ServerTls* tls) {
  COstrelWaitCursor wait;
  unsigned number = PortNumber(port);
  if (number == 0) return PluginString(kIdsBadPort);
  // The transport takes the TLS setting from the registry when it connects: the one on
  // the page stands there for the test, and the saved one returns whatever happens.
  struct Restore {
    std::string host;
    ServerTls saved;
    bool active = false;
    ~Restore() {
      if (active) WriteServerTls(host, saved);
    }
  } restore{host, ReadServerTls(host)};
  if (tls) {
    restore.active = true;
    WriteServerTls(host, *tls);
  }
  SFCServer server;
  if (!server.Connect(host, static_cast<int>(number)) || !server.ReadVersion()) {
    return SFCObject::GetLastError();
  }
  std::string version = server.GetVersion();
  std::string major = version.substr(0, version.find('.'));
  if (major != "1" && major != "11") {
    return OstrelFormatString(PluginString(kIdsVersionWarning).c_str(), version.c_str());
  }
  return PluginString(kIdsTestSuccess);
}

bool DlgNewServer::Validate() {
  std::string text = GetText(kCtlPort);
  if (!text.empty() && PortNumber(text) == 0) {  // an empty port saves nothing
    OstrelMessageBox(PluginString(kIdsBadPort), "", MB_OK | MB_ICONERROR);
    return false;
  }
  if (int fault = CheckServerTls(TlsOnPage())) {
    OstrelMessageBox(PluginString(fault), "", MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

void DlgNewServer::OnOK() {
  name = GetText(kCtlName);
  port = GetText(kCtlPort);
  comment = GetText(kCtlComment);
  tls = TlsOnPage();
  saved = SaveServerEntry(name, port, comment, edit_ ? ServerSaveMode::kEdit : ServerSaveMode::kNew);
  // A server listed already keeps its own setting; one saved now gets the page's.
  if (saved) WriteServerTls(name, tls);
}
