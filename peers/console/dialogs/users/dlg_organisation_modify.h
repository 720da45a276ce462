// The organization dialog: a new organization (mode 1) or the properties of one
// (mode 0): its name and, for an existing one, the active and protected state of all
// its users. It stores through the object model itself.
#pragma once

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCOrganization;
class COrganizationEnv;

class QORVDLGS_API CDlgOrganisationModify : public COstrelDialog {
 public:
  enum Mode { kProperties = 0, kNew = 1 };

  // kNew: `organization` is a new one (not stored) and `env` the environment of the
  // organization it goes under; DoModal's IDOK means `env` took it over, anything else
  // leaves it with the caller. kProperties: `organization` is stored; `env` unused.
  CDlgOrganisationModify(SFCOrganization* organization, COrganizationEnv* env, int mode);

  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // Shows `text` in an error box over the dialog, which stays open.
  void Refuse(const std::string& text);

  SFCOrganization* organization_;
  COrganizationEnv* env_;
  int mode_;
};
