/*
 * Edits an organization. OnInitDialog fills in the name, the parent and, for an existing
 * organization, the user-state choices. OnOK checks the name and stores through the object model,
 * either adding a new organization via the environment or applying each requested change in turn,
 * and Refuse shows any error while the dialog stays open.
 */
#include "peers/console/dialogs/users/dlg_organisation_modify.h"

#include <string>

#include "peers/console/dialogs/users/dialog_text.h"
#include "peers/console/dialogs/users/user_dialog_ids.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_org_node.h"

using namespace qorvdlgs;

CDlgOrganisationModify::CDlgOrganisationModify(SFCOrganization* organization,
                                               COrganizationEnv* env, int mode)
    : COstrelDialog(kIdOrganisationModify), organization_(organization), env_(env), mode_(mode) {}

bool CDlgOrganisationModify::OnInitDialog() {
  // Returning false refuses to open when the organization, or in new mode the environment, is
  // missing.
  if (organization_ == nullptr || (mode_ == kNew && env_ == nullptr)) return false;
  SetText(kOrgName, organization_->GetName());
  if (mode_ == kNew) {
    SetCaption("New Organization");
    // A new organization's parent is taken from the environment, since the new one is not stored
    // yet.
    SFCOrganization* parent = env_->GetOrganization();
    SetText(kOrgParent, parent != nullptr ? parent->GetName() : "");
    for (int id : {kOrgActiveLabel, kOrgActive, kOrgProtectLabel, kOrgProtect}) Show(id, false);
  } else {
    SetCaption("Properties of " + organization_->GetName());
    SFCOrganization* parent = organization_->GetParent();
    SetText(kOrgParent, parent != nullptr ? parent->GetName() : "");
    // Both choices start at 0, so OK changes no user unless a choice is picked.
    SetNumber(kOrgActive, 0);
    SetNumber(kOrgProtect, 0);
  }
  return true;
}

void CDlgOrganisationModify::Refuse(const std::string& text) {
  OstrelMessageBox(text, Caption(), MB_OK | MB_ICONERROR);
}

void CDlgOrganisationModify::OnOK() {
  std::string name = TrimmedText(*this, kOrgName);
  if (name.empty()) return Refuse("Enter a name for the organization.");
  if (mode_ == kNew) {
    organization_->SetName(name);  // not stored yet: only takes the name
    // The error here comes from the environment, not from the object model.
    if (!env_->Add(organization_)) return Refuse(CEnv::GetLastError());
    return EndDialog(IDOK);
  }
  // The name is written only when it changed; a refusal returns at once, so the later steps are
  // not tried.
  if (name != organization_->GetName() && !organization_->SetName(name, 0)) {
    return Refuse(SFCObject::GetLastError());
  }
  // Choice 1 switches on, 2 off; 0 leaves every user as it is.
  int active = GetNumber(kOrgActive, 0);
  if (active != 0 && !organization_->SetActive(active == 1 ? 1 : 0)) {
    return Refuse(SFCObject::GetLastError());
  }
  int protect = GetNumber(kOrgProtect, 0);
  if (protect != 0 && !organization_->SetProtected(protect == 1 ? 1 : 0)) {
    return Refuse(SFCObject::GetLastError());
  }
  EndDialog(IDOK);
}
