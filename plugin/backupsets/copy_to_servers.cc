/*
 * Sets up the copy-target page of a CPSNewServer sheet and installs a copy callback. The callback
 * walks the chosen servers in list order, counts the successful copies, and writes a start line
 * and then a done line or the last error for each server. The sheet is then shown modally and the
 * count is returned.
 */
#include "plugin/backupsets/copy_to_servers.h"

#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_object.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/serverlist/new_server_sheet.h"

namespace {
enum : int { kIdsCopyStarts = 23420, kIdsCopyDone = 23421, kIdsCopyOption1 = 23422,
             kIdsCopyOption2 = 23423 };
}  // namespace

int CopyToOtherServers(int mode, const std::string& thisHost, const CopyOneFunction& copyOne) {
  CPSNewServer sheet(mode);
  DlgCopyTargets& targets = sheet.Targets();
  targets.leaveOut = {thisHost};
  targets.option1Caption = PluginString(kIdsCopyOption1);
  targets.showOption1 = true;
  // The configuration's second option: its backup sets go with it.
  targets.option2Caption = PluginString(kIdsCopyOption2);
  targets.showOption2 = mode == CPSNewServer::kCopyConfiguration;
  int copied = 0;
  sheet.SetCopy([&](CPSNewServer& running) {
    for (const ServerEntry& target : running.Targets().chosen) {
      // This check runs before each server, so closing the sheet mid-run stops the remaining
      // copies; a failed copy does not.
      if (running.IsClosed()) break;
      running.AddMessage(OstrelFormatString(PluginString(kIdsCopyStarts).c_str(), target.name.c_str()));
      if (copyOne(target, running.Targets().option1, running.Targets().option2) == 1) {
        ++copied;
        running.AddMessage(OstrelFormatString(PluginString(kIdsCopyDone).c_str(), target.name.c_str()));
      } else {
        running.AddMessage(SFCObject::GetLastError());
      }
    }
  });
  sheet.DoModal();
  return copied;
}
