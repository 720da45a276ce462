// CDlgLoginNotice: the notice shown after a restricted logon (an administrator who
// may not change the server's configuration), with one check box to stop showing it.
#pragma once

#include <string>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class QORVDLGS_API CDlgLoginNotice : public COstrelDialog {
 public:
  enum : int { kTemplateId = 21101, kCtlServer = 1001, kCtlNotice = 1002, kCtlDoNotShow = 1003 };

  // `host` and `user` name the logon the notice is about. Construct it inside the
  // plug-in's OstrelResourceStack (the template comes from its resource file).
  CDlgLoginNotice(const std::string& host, const std::string& user);

  // After the dialog ended: true when the user ticked "do not show again".
  bool GetDoNotShowAgain() const { return doNotShowAgain_; }

  bool OnInitDialog() override;
  void OnOK() override;
  // Closing the notice reads the box too: the user saw it either way.
  void OnCancel() override;

 private:
  std::string host_, user_;
  bool doNotShowAgain_ = false;
};
