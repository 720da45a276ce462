// The message-log settings of a server: whether it keeps a log, how many entries,
// which kinds, and the copy in a text file. It stores through the object model.
#pragma once

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"
#include "peers/console/objectmodel/sfc_logs.h"

namespace qorvdlgs {
constexpr int kIdMessageLogConfigure = 22010;
constexpr int kLogEnabled = 1001;
constexpr int kLogMaxEntries = 1003;
constexpr int kLogInformation = 1004;
constexpr int kLogWarnings = 1005;
constexpr int kLogWriteFile = 1006;
constexpr int kLogFileName = 1008;
}  // namespace qorvdlgs

class QORVDLGS_API CDlgMessageLogConfigure : public COstrelDialog {
 public:
  explicit CDlgMessageLogConfigure(SFCMessageLog* log);

  // False (the dialog does not open) when the settings cannot be read; the reason
  // is shown first.
  bool OnInitDialog() override;
  void OnOK() override;
  void OnChange(int id) override;

 private:
  void EnableControls();

  SFCMessageLog* log_;
  SFCMessageLogSettings settings_;
};
