#include "peers/console/host/dialog.h"

// Joins the window and the control set: every control change is passed on as the window's
// Changed().
COstrelDialog::COstrelDialog(int templateId)
    : OstrelWindow(Kind::kDialog), OstrelControlSet(templateId) {
  SetChangedCallback([this] { Changed(); });
}

// Clearing the callback stops notifications into the dialog once its own part is being destroyed.
COstrelDialog::~COstrelDialog() { SetChangedCallback(nullptr); }

int COstrelDialog::DoModal() {
  // When the dialog is already open or OnInitDialog refuses, it is not shown.
  if (IsOpen() || !OnInitDialog()) return IDCANCEL;
  return RunModal();
}

bool COstrelDialog::Create() {
  if (IsOpen() || !OnInitDialog()) return false;
  Open();
  return true;
}

void COstrelDialog::EndDialog(int result) { Close(result); }

bool COstrelDialog::OnInitDialog() { return true; }
void COstrelDialog::OnOK() { EndDialog(IDOK); }
void COstrelDialog::OnCancel() { EndDialog(IDCANCEL); }

bool COstrelDialog::UserButton(int id) {
  if (!IsOpen()) return false;
  // OK and Cancel go through the virtual handlers, so an override that does not call EndDialog
  // keeps the dialog open.
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return UserPress(id);
}
