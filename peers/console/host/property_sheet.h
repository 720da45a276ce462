// Property sheets with tabs, and wizards (Back, Next, Finish).
#pragma once

#include <string>
#include <vector>

#include "peers/console/host/control_set.h"
#include "peers/console/host/window.h"

class COstrelPropertySheet;

// One page: template id and three numbers the plug-in may use (0 where it needs none).
class OSTREL_API COstrelPropertyPage : public OstrelControlSet {
 public:
  explicit COstrelPropertyPage(int templateId, int captionId = 0, int first = 0, int second = 0);
  // Leaves its sheet, which may outlive it: a sheet's pages are often members of a
  // class derived from the sheet, and those go before the sheet's own destructor runs.
  ~COstrelPropertyPage() override;

  // The page is shown (its tab chosen, a wizard step reached). False refuses.
  virtual bool OnSetActive();
  // The page is left (another tab, Next, Back, OK). False keeps it shown.
  virtual bool OnKillActive();
  // A wizard's Next or Back was pressed on this page, before it is left: false stays.
  virtual bool OnWizardNext();
  virtual bool OnWizardBack();
  // Before OK or Finish: false keeps the sheet open on this page.
  virtual bool Validate();
  // OK or Finish was accepted: store the page's values.
  virtual void OnOK();
  virtual void OnCancel();
  // Opens the message help file at this page's topic.
  void InvokeMessageHelp();

  // Wizard pages choose which of Back, Next and Finish are enabled.
  void SetWizardButtons(bool back, bool next, bool finish);
  COstrelPropertySheet* Sheet() const { return sheet_; }

 private:
  friend class COstrelPropertySheet;
  COstrelPropertySheet* sheet_ = nullptr;
  int captionId_, first_, second_;
};

class OSTREL_API COstrelPropertySheet : public OstrelWindow {
 public:
  explicit COstrelPropertySheet(const std::string& caption);
  ~COstrelPropertySheet() override;

  const std::string& Caption() const { return caption_; }
  // The sheet does not own its pages; they must outlive it.
  void AddPage(COstrelPropertyPage* page);
  // Takes page `index` off the sheet (a wizard choosing its further steps); not the
  // page shown. False for a bad index or the shown page.
  bool RemovePage(size_t index);
  void SetWizardMode() { wizard_ = true; }
  bool IsWizard() const { return wizard_; }

  // The page DoModal and Create show first (0 unless set; an index past the last
  // page counts as 0).
  void SetStartPage(size_t index) { start_ = index; }
  // IDOK or IDCANCEL; a wizard gives ID_WIZFINISH when finished.
  int DoModal();
  bool Create();

  size_t PageCount() const { return pages_.size(); }
  COstrelPropertyPage* Page(size_t index) const { return pages_[index]; }
  size_t ActiveIndex() const { return active_; }
  bool BackEnabled() const { return back_; }
  bool NextEnabled() const { return next_; }
  bool FinishEnabled() const { return finish_; }
  void SetWizardButtons(bool back, bool next, bool finish);

  // Input: a tab chosen; OK, Cancel, Back, Next, Finish pressed. False when refused.
  bool UserSelectPage(size_t index);
  bool UserButton(int id);
  void UserClose() override { UserButton(IDCANCEL); }

 private:
  friend class COstrelPropertyPage;
  bool Activate(size_t index);
  bool Accept(int result);
  void DefaultWizardButtons();
  // A page that is being destroyed leaves the list (nothing is redrawn: the sheet may
  // itself be going).
  void ForgetPage(COstrelPropertyPage* page);

  std::string caption_;
  std::vector<COstrelPropertyPage*> pages_;
  size_t active_ = 0;
  size_t start_ = 0;
  bool wizard_ = false;
  bool back_ = false, next_ = true, finish_ = false;
};
