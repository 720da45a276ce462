// The sample data of a demonstration or test server: a few organizations, users and
// configurations, stored through the object model (the server logs each change in
// its message log).
#pragma once

#include <string>

class SFCServer;

namespace plugin_test {

// What AddSampleData stores (under the root organization "My Organization").
struct SampleData {
  static constexpr const char* kOrganizations[] = {"Sales", "Engineering"};
  // user and its organization
  static constexpr const char* kUsers[][2] = {
      {"alice", "Sales"}, {"bob", "Engineering"}, {"carol", "My Organization"}};
  static constexpr const char* kConfigurations[] = {"Laptops", "Workstations"};
};

// Stores the sample organizations, users and configurations through `server` (the
// server writes a message-log entry for each change). False, with `error`, on failure.
bool AddSampleData(SFCServer* server, std::string& error);

}  // namespace plugin_test
