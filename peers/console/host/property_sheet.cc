/*
 * Property pages and the sheet that shows them, one page at a time or as a wizard. The sheet holds
 * non-owning page pointers and each page points back at its sheet; whichever is destroyed first
 * unlinks the other. Page changes go through Activate, where the old page's OnKillActive and the
 * new page's OnSetActive can each veto, while OK and Finish go through Accept and Cancel calls
 * OnCancel on every page. In wizard mode Back, Next and Finish follow the page position unless a
 * page sets them.
 */
#include "peers/console/host/property_sheet.h"

#include "peers/console/host/console.h"

COstrelPropertyPage::COstrelPropertyPage(int templateId, int captionId, int first, int second)
    : OstrelControlSet(templateId), captionId_(captionId), first_(first), second_(second) {}

COstrelPropertyPage::~COstrelPropertyPage() {
  // Keeps the sheet from holding a pointer to a destroyed page.
  if (sheet_) sheet_->ForgetPage(this);
}

bool COstrelPropertyPage::OnSetActive() { return true; }
bool COstrelPropertyPage::OnKillActive() { return true; }
bool COstrelPropertyPage::OnWizardNext() { return true; }
bool COstrelPropertyPage::OnWizardBack() { return true; }
bool COstrelPropertyPage::Validate() { return true; }
void COstrelPropertyPage::OnOK() {}
void COstrelPropertyPage::OnCancel() {}

void COstrelPropertyPage::InvokeMessageHelp() {
  if (OstrelConsole* console = OstrelConsole::Current()) {
    console->ShellOpen(console->MessageHelpFile());
  }
}

void COstrelPropertyPage::SetWizardButtons(bool back, bool next, bool finish) {
  if (sheet_) sheet_->SetWizardButtons(back, next, finish);
}

COstrelPropertySheet::COstrelPropertySheet(const std::string& caption)
    : OstrelWindow(Kind::kSheet), caption_(caption) {}

COstrelPropertySheet::~COstrelPropertySheet() {
  // Only pages that outlive the sheet are still listed; each forgets it.
  for (COstrelPropertyPage* page : pages_) {
    page->SetChangedCallback(nullptr);
    page->sheet_ = nullptr;
  }
}

void COstrelPropertySheet::ForgetPage(COstrelPropertyPage* page) {
  for (size_t index = 0; index < pages_.size(); ++index) {
    if (pages_[index] != page) continue;
    pages_.erase(pages_.begin() + static_cast<long>(index));
    // Keeps the shown page in range: four pages, active 3, forgetting page 3 leaves three pages
    // and active 2; forgetting page 1 with active 2 makes it 1.
    if (index < active_ || active_ >= pages_.size()) active_ = active_ > 0 ? active_ - 1 : 0;
    return;
  }
}

void COstrelPropertySheet::AddPage(COstrelPropertyPage* page) {
  page->sheet_ = this;
  // The callback captures the sheet, so RemovePage and the destructor clear it.
  page->SetChangedCallback([this] { Changed(); });
  pages_.push_back(page);
}

bool COstrelPropertySheet::RemovePage(size_t index) {
  // The page being shown cannot go while the sheet is open.
  if (index >= pages_.size() || (IsOpen() && index == active_)) return false;
  pages_[index]->SetChangedCallback(nullptr);
  pages_[index]->sheet_ = nullptr;
  pages_.erase(pages_.begin() + static_cast<long>(index));
  // Keeps `active_` on the same page after the erase.
  if (index < active_) --active_;
  Changed();
  return true;
}

void COstrelPropertySheet::DefaultWizardButtons() {
  // Example with three pages: active 1 gives Back and Next; active 2 gives Back and Finish without
  // Next.
  back_ = active_ > 0;
  next_ = active_ + 1 < pages_.size();
  finish_ = active_ + 1 == pages_.size();
}

// A page's choice lasts until Activate recomputes the defaults.
void COstrelPropertySheet::SetWizardButtons(bool back, bool next, bool finish) {
  back_ = back;
  next_ = next;
  finish_ = finish;
  Changed();
}

int COstrelPropertySheet::DoModal() {
  if (IsOpen() || pages_.empty()) return IDCANCEL;
  // A start page out of range falls back to the first page.
  active_ = start_ < pages_.size() ? start_ : 0;
  if (wizard_) DefaultWizardButtons();
  // A refusing first page cancels before the sheet is shown.
  if (!pages_[active_]->OnSetActive()) return IDCANCEL;
  return RunModal();
}

bool COstrelPropertySheet::Create() {
  if (IsOpen() || pages_.empty()) return false;
  active_ = start_ < pages_.size() ? start_ : 0;
  if (wizard_) DefaultWizardButtons();
  // Unlike DoModal, a modeless sheet opens even if the first page refuses.
  pages_[active_]->OnSetActive();
  Open();
  return true;
}

bool COstrelPropertySheet::Activate(size_t index) {
  if (index >= pages_.size()) return false;
  if (index == active_) return true;
  if (!pages_[active_]->OnKillActive()) return false;
  size_t previous = active_;
  active_ = index;
  if (wizard_) DefaultWizardButtons();
  // On refusal the old index comes back, but the old page is not sent OnSetActive again.
  if (!pages_[index]->OnSetActive()) {
    active_ = previous;
    if (wizard_) DefaultWizardButtons();
    return false;
  }
  Changed();
  return true;
}

// OK and Finish: the shown page is left, every page validated (the first that fails
// is shown), then every page stores its values.
bool COstrelPropertySheet::Accept(int result) {
  if (!pages_[active_]->OnKillActive()) return false;
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (!pages_[i]->Validate()) {
      // The failing page is shown directly; the page just left already passed OnKillActive.
      if (i != active_) {
        active_ = i;
        if (wizard_) DefaultWizardButtons();
        pages_[i]->OnSetActive();
        Changed();
      }
      return false;
    }
  }
  // Runs only once every page validated, so no page stores values while another is invalid.
  for (COstrelPropertyPage* page : pages_) page->OnOK();
  Close(result);
  return true;
}

bool COstrelPropertySheet::UserSelectPage(size_t index) {
  // A wizard's pages change only through Back and Next.
  if (!IsOpen() || wizard_) return false;
  return Activate(index);
}

bool COstrelPropertySheet::UserButton(int id) {
  if (!IsOpen()) return false;
  switch (id) {
    case IDOK:
      return !wizard_ && Accept(IDOK);
    case ID_WIZFINISH:
      return wizard_ && finish_ && Accept(ID_WIZFINISH);
    case ID_WIZNEXT:
      // Activate's range check still rejects stepping past the last page when a page enabled Next
      // there.
      return wizard_ && next_ && pages_[active_]->OnWizardNext() && Activate(active_ + 1);
    case ID_WIZBACK:
      // The `active_ > 0` test keeps the unsigned index from wrapping when a page enables Back on
      // the first page.
      return wizard_ && back_ && active_ > 0 && pages_[active_]->OnWizardBack() &&
             Activate(active_ - 1);
    case IDCANCEL:
      for (COstrelPropertyPage* page : pages_) page->OnCancel();
      Close(IDCANCEL);
      return true;
    default:
      // Any other button belongs to the shown page.
      return pages_[active_]->UserPress(id);
  }
}
