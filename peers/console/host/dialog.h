// COstrelDialog: a dialog drawn from its template, modal (DoModal) or modeless (Create).
#pragma once

#include "peers/console/host/control_set.h"
#include "peers/console/host/window.h"

class OSTREL_API COstrelDialog : public OstrelWindow, public OstrelControlSet {
 public:
  explicit COstrelDialog(int templateId);
  ~COstrelDialog() override;

  // Shows the dialog and returns when it ends: IDOK, IDCANCEL or EndDialog's result.
  int DoModal();
  // Shows the dialog without waiting. False when it is already open.
  bool Create();
  void EndDialog(int result);

  // Before the dialog shows. False cancels it (DoModal returns IDCANCEL).
  virtual bool OnInitDialog();
  // OK pressed: the default ends the dialog with IDOK.
  virtual void OnOK();
  virtual void OnCancel();

  // A button from the front end: IDOK, IDCANCEL or a control id.
  bool UserButton(int id);
  void UserClose() override { UserButton(IDCANCEL); }
};
