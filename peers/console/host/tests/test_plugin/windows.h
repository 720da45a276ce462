// The test plug-in's dialog, property pages and wizard pages.
#pragma once

#include <string>

#include "peers/console/host/dialog.h"
#include "peers/console/host/property_sheet.h"

// New item: a name (upper-cased as it is typed), a number of copies (1 to 10) and an
// "active" box that enables the copies.
class CNewItemDialog : public COstrelDialog {
 public:
  CNewItemDialog();
  bool OnInitDialog() override;
  void OnChange(int id) override;
  void OnOK() override;
  std::string name;
  int copies = 1;
  bool active = true;
};

// General page: a comment that may not be empty.
class CGeneralPage : public COstrelPropertyPage {
 public:
  explicit CGeneralPage(const std::string& initial);
  bool OnSetActive() override;
  bool Validate() override;
  void OnOK() override;
  std::string comment;
  int activations = 0;
};

// Options page: the view mode as a radio group, and a sortable list of columns.
class COptionsPage : public COstrelPropertyPage {
 public:
  explicit COptionsPage(int initialMode);
  bool OnSetActive() override;
  void OnOK() override;
  int mode;
};

// A wizard step. The first asks for a name (Next refused while it is empty), the
// second for a choice, the third shows a summary.
class CWizardPage : public COstrelPropertyPage {
 public:
  explicit CWizardPage(int templateId) : COstrelPropertyPage(templateId) {}
  bool OnKillActive() override;
  bool OnSetActive() override;
  void OnOK() override;
  std::string value;
};
