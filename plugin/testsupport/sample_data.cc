/*
 * Fills a logged-on server with what SampleData names: organizations under the root organization,
 * each user under the organization named with it, and configurations saved on their own. The first
 * failure stops the walk and reports which item failed with the object model's last error; items
 * already stored stay on the server.
 */
#include "plugin/testsupport/sample_data.h"

#include <memory>

#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"

namespace plugin_test {

namespace {

// The root's own name is checked first; other names go through FindNode, and a node that is not an
// organization gives null.
SFCOrganization* FindOrganization(SFCOrganization* root, const std::string& name) {
  if (root->GetName() == name) return root;
  return dynamic_cast<SFCOrganization*>(root->FindNode(name));
}

}  // namespace

bool AddSampleData(SFCServer* server, std::string& error) {
  SFCOrganization* root = server->GetMyOrganization();
  if (!root) {
    error = "no root organization: " + SFCObject::GetLastError();
    return false;
  }
  for (const char* name : SampleData::kOrganizations) {
    // Held by unique_ptr so it is freed when Add fails; released only after Add succeeded.
    auto organization = std::make_unique<SFCOrganization>(server->GetConid(), name);
    if (!root->Add(organization.get())) {
      error = std::string("organization ") + name + ": " + SFCObject::GetLastError();
      return false;
    }
    organization.release();  // the parent took it over
  }
  for (const auto& [name, parent] : SampleData::kUsers) {
    // Organizations are added before users because users find their parent by name; "carol" goes
    // under the root "My Organization" itself.
    SFCOrganization* organization = FindOrganization(root, parent);
    auto user = std::make_unique<SFCUser>(server->GetConid(), name, 1);
    user->SetPassword("pw");
    if (!organization || !organization->Add(user.get())) {
      error = std::string("user ") + name + ": " + SFCObject::GetLastError();
      return false;
    }
    user.release();
  }
  for (const char* name : SampleData::kConfigurations) {
    // Configurations are saved directly, not added under a parent, and the local object ends with
    // each round.
    SFCUserConfiguration configuration(server->GetConid(), name);
    if (!configuration.Save()) {
      error = std::string("configuration ") + name + ": " + SFCObject::GetLastError();
      return false;
    }
  }
  return true;
}

}  // namespace plugin_test
