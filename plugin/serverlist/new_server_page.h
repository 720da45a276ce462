// DlgNewServer: the page where the user enters a server (name, port, comment, and
// whether the console reaches it over TLS), with a button that tests the connection.
// In mode new the name is free; in mode edit it is fixed and the rest changes. OK saves
// the entry in the server list and the server's TLS setting.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "peers/console/host/property_sheet.h"
#include "plugin/serverlist/server_tls.h"

class DlgNewServer : public COstrelPropertyPage {
 public:
  enum : int {
    kTemplateId = 20200,
    kCtlName = 1002, kCtlPort = 1004, kCtlComment = 1006, kCtlHint = 1007,
    kCtlTest = 1008, kCtlStatus = 1009,
    kCtlTls = 1010, kCtlTlsPort = 1012, kCtlCaFile = 1014, kCtlFingerprint = 1016,
  };
  enum : int {
    kIdsEditHint = 20230, kIdsTestSuccess = 20231, kIdsVersionWarning = 20232,
    kIdsBadPort = 20233, kIdsBadTlsPort = 20234, kIdsBadFingerprint = 20235,
  };
  // Names the network's service browse list reports, for the name box.
  using Browser = std::function<std::vector<std::string>()>;

  // `edit`: the entry exists and keeps its name.
  explicit DlgNewServer(bool edit);

  // Fills the name box from the browse list; in mode edit disables it and shows the hint.
  bool OnSetActive() override;
  // The test button.
  void OnCommand(int id) override;
  // The TLS box enables the TLS fields.
  void OnChange(int id) override;
  // Refuses a port that is not a number from 1 to 65535, and an unsound TLS setting.
  bool Validate() override;
  // Saves the entry (name upper-cased; nothing when it is listed already in mode new)
  // and, when it was saved, the server's TLS setting.
  void OnOK() override;

  // Connects to `host`:`port` with a temporary connection and returns the status
  // line: the connection's error, a warning naming an unsupported version (any but
  // 1.x and 11.x), or the success text. With `tls`, the connection is made with that
  // setting, and the host's saved setting is put back afterwards.
  static std::string TestConnection(const std::string& host, const std::string& port,
                                    const ServerTls* tls = nullptr);

  // Replaces the browse list (tests, or a browser that knows the network).
  static void SetBrowser(Browser browser);

  // In: preset values; out after OK: the values as saved (the name is "" when it or
  // the port was empty).
  std::string name, port = "1900", comment;
  ServerTls tls;
  // True when OK wrote the entry.
  bool saved = false;

 private:
  ServerTls TlsOnPage();
  void EnableTls();
  bool edit_;
};
