// What a client is given for a configuration, read through the client library the way
// the console reads it: the server's default configuration, the configuration's
// backup sets (each with its schedule type and selection kind) and its weekly and
// monthly schedules, one "key=value" line each. For the configurations browser test.
//   plugin_configuration_view HOST PORT CONFIGURATION
#include <cstdio>
#include <cstdlib>
#include <string>

#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_server.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s HOST PORT CONFIGURATION\n", argv[0]);
    return 2;
  }
  SFCServer server;
  if (!server.Connect(argv[1], std::atoi(argv[2])) || !server.Login("admin", "secret") ||
      !server.Startup()) {
    std::fprintf(stderr, "%s\n", SFCObject::GetLastError().c_str());
    return 1;
  }
  SFCUserConfigurations* list = server.GetUserConfigurations();
  SFCUserConfiguration configuration(server.GetConid(), argv[3]);
  if (!list->Refresh() || list->Find(argv[3]) == nullptr || !configuration.Refresh() ||
      !configuration.GetBackupSets()->Refresh()) {
    std::fprintf(stderr, "%s: %s\n", argv[3], SFCObject::GetLastError().c_str());
    return 1;
  }
  std::printf("default=%s\n", list->GetDefault().c_str());
  SFCBackupSets* sets = configuration.GetBackupSets();
  for (int i = 0; i < sets->GetCount(); ++i) {
    SFCBackupSet* set = sets->GetItemAt(i);
    std::printf("set=%s,%d,%d\n", set->GetName().c_str(), set->GetSchedule(), set->GetBackupType());
  }
  int day = 0, hour = 0, minute = 0;
  configuration.GetSchedules()->GetConfigWeeklySchedule(day, hour, minute);
  std::printf("weekly=%d %02d:%02d\n", day, hour, minute);
  configuration.GetSchedules()->GetConfigMonthlySchedule(day, hour, minute);
  std::printf("monthly=%d %02d:%02d\n", day, hour, minute);
  return 0;
}
