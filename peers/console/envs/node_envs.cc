/*
 * Implements the node environments as thin wrappers around the object model. Each call checks its
 * pointer first. When the pointer is null, the call records a message through SFCObject's
 * last-error slot and returns 0. Otherwise it hands back the object model's own result. Calls that
 * affect the whole configuration go through the server environment's SFCServer, and they fail as
 * not connected when there is none.
 */
#include "peers/console/envs/env.h"
#include "peers/console/objectmodel/sfc_all_backup_sets.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"

namespace {

constexpr const char* kNoUser = "No user is given";

}  // namespace

int CEnv::SupportTools() { return 1; }  // every server this console reaches deploys clients

// Reads the same slot that the checks below fill with SFCObject::SetLastError, so a 0 from any
// environment can be explained here.
std::string CEnv::GetLastError() { return SFCObject::GetLastError(); }

COrganizationEnv::COrganizationEnv(CServerEnv* server, SFCOrganization* organization)
    : server_(server), organization_(organization) {}

int COrganizationEnv::Add(SFCOrganization* child) {
  if (organization_ == nullptr) {
    SFCObject::SetLastError("No organization is given");
    return 0;
  }
  return organization_->Add(child);
}

int COrganizationEnv::Delete() {
  if (organization_ == nullptr) {
    SFCObject::SetLastError("No organization is given");
    return 0;
  }
  return organization_->Delete();
}

CUserEnv::CUserEnv(CServerEnv* server, SFCOrganization* organization, SFCUser* user)
    : server_(server), organization_(organization), user_(user) {}

// Without an organization of its own, the user goes into the server's own organization. user_ is
// set only after Add succeeds, so a failed Add keeps the previous user.
int CUserEnv::Add(SFCUser* user) {
  SFCOrganization* target = organization_;
  if (target == nullptr && server_ != nullptr && server_->GetServer() != nullptr) {
    target = server_->GetServer()->GetMyOrganization();
  }
  if (target == nullptr) {
    SFCObject::SetLastError("No organization is given");
    return 0;
  }
  if (!target->Add(user)) return 0;
  user_ = user;
  return 1;
}

int CUserEnv::Save() {
  if (user_ == nullptr) {
    SFCObject::SetLastError(kNoUser);
    return 0;
  }
  return user_->Save();
}

int CUserEnv::Delete() {
  if (user_ == nullptr) {
    SFCObject::SetLastError(kNoUser);
    return 0;
  }
  return user_->Delete();
}

CUserConfigurationEnv::CUserConfigurationEnv(CServerEnv* server,
                                             SFCUserConfiguration* configuration)
    : server_(server), configuration_(configuration) {}

int CUserConfigurationEnv::SaveConfiguration() {
  if (configuration_ == nullptr) {
    SFCObject::SetLastError("No configuration is given");
    return 0;
  }
  return configuration_->Save();
}

int CUserConfigurationEnv::SetDefault(const std::string& name) {
  // A null server environment and one with no SFCServer are both reported as not connected.
  if (server_ == nullptr || server_->GetServer() == nullptr) {
    SFCObject::SetLastError("Not connected to the server");
    return 0;
  }
  return server_->GetServer()->GetUserConfigurations()->SetDefault(name);
}

int CUserConfigurationEnv::Delete(const std::string& name) {
  if (server_ == nullptr || server_->GetServer() == nullptr) {
    SFCObject::SetLastError("Not connected to the server");
    return 0;
  }
  return server_->GetServer()->GetUserConfigurations()->Delete(name);
}

SFCAllBackupSets* CUserConfigurationEnv::GetAllBackupSets() {
  // Returns null without setting an error, unlike the other calls here.
  if (server_ == nullptr || server_->GetServer() == nullptr) return nullptr;
  return server_->GetServer()->GetAllBackupSets();
}
