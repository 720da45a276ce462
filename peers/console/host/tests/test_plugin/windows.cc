/*
 * Implements the event handlers of the test plug-in's new-item dialog, its general and options
 * property pages, and its wizard steps. Each window reads its controls by id, and OnOK copies the
 * values into public fields that the caller reads after the window closes. All wizard steps share
 * one class and tell themselves apart by TemplateId. The third step reads the first step's value
 * through the sheet.
 */
#include "peers/console/host/tests/test_plugin/windows.h"

#include <cctype>

#include "peers/console/host/message_box.h"
#include "peers/console/host/tests/test_plugin/test_plugin.h"

CNewItemDialog::CNewItemDialog() : COstrelDialog(kDlgNewItem) {}

bool CNewItemDialog::OnInitDialog() {
  // The defaults are one copy with the active box checked, which keeps the copies field enabled
  // from the start.
  SetNumber(kCtlCopies, 1);
  SetCheck(kCtlActive, true);
  return true;
}

void CNewItemDialog::OnChange(int id) {
  if (id == kCtlName) {
    // Item names are upper case: the field is corrected as the user types.
    std::string text = GetText(kCtlName);
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Writes back only when the text changed. If SetText raises OnChange again, the second pass
    // finds nothing to change and stops.
    if (text != GetText(kCtlName)) SetText(kCtlName, text);
  } else if (id == kCtlActive) {
    // The copies field is enabled only while the active box is checked.
    Enable(kCtlCopies, GetCheck(kCtlActive));
  }
}

void CNewItemDialog::OnOK() {
  name = GetText(kCtlName);
  if (name.empty()) {
    OstrelMessageBox("Enter a name.", Caption(), MB_OK | MB_ICONERROR);
    // Returning without EndDialog keeps the dialog open so the user can enter a name.
    return;
  }
  copies = GetNumber(kCtlCopies, 1);
  active = GetCheck(kCtlActive);
  EndDialog(IDOK);
}

CGeneralPage::CGeneralPage(const std::string& initial)
    : COstrelPropertyPage(kPageGeneral), comment(initial) {
  // The control and `comment` both start from `initial`, so if OnOK never runs the caller still
  // reads the original comment.
  SetText(kCtlComment, initial);
}

bool CGeneralPage::OnSetActive() {
  // Counts how many times the page was shown. Nothing else in the code shown reads this count.
  ++activations;
  return true;
}

bool CGeneralPage::Validate() {
  // An empty comment is refused with a warning and the method returns false.
  if (!GetText(kCtlComment).empty()) return true;
  OstrelMessageBox("The comment may not be empty.", "", MB_OK | MB_ICONWARNING);
  return false;
}

void CGeneralPage::OnOK() { comment = GetText(kCtlComment); }

COptionsPage::COptionsPage(int initialMode) : COstrelPropertyPage(kPageOptions), mode(initialMode) {
  SetText(kCtlMode, std::to_string(initialMode));
  SetRows(kCtlColumns, {{"Name", "200"}, {"Size", "90"}, {"Comment", "260"}});
}

bool COptionsPage::OnSetActive() { return true; }

void COptionsPage::OnOK() { mode = GetNumber(kCtlMode, mode); }

bool CWizardPage::OnKillActive() {
  if (TemplateId() == kWizardFirst) value = GetText(kCtlWizardName);
  // Only the first step can refuse to be left, and only while its name is empty. Its value is
  // taken again on every attempt to leave, so the summary sees the latest text.
  return TemplateId() != kWizardFirst || !value.empty();
}

bool CWizardPage::OnSetActive() {
  if (TemplateId() == kWizardThird && Sheet()) {
    // The cast assumes page 0 of the sheet is a CWizardPage, the first step. The Sheet() check
    // above skips the summary when the page has no sheet.
    auto* first = static_cast<CWizardPage*>(Sheet()->Page(0));
    SetText(kCtlWizardName, "The item " + first->value + " will be added.");
  }
  return true;
}

void CWizardPage::OnOK() {
  if (TemplateId() == kWizardFirst) value = GetText(kCtlWizardName);
}
