// Client-configuration server functions for a whole configuration and its values:
//   "nqcReadConfigInfo~~name"   loads the configuration's values into the connection
//   "nqcWriteConfigInfo~~name"  stores them under `name` ("" the loaded one), creating
//                               the configuration when it is new
//   "nqcCheckConfigFile~~name"  succeeds when the configuration exists
//   "nqcReset"                  drops the connection's editing state
//   "nqcCriticalSection~~n"     n != 0 takes the server-wide editing section for this
//                               connection, 0 gives it back (also at disconnect)
// and the getters and setters of backup options (13 values, 7 for servers "1.1" and
// "11.0"), restore options, schedules (37, 33 for "1.1"), network throttling, asset
// management and connection protocols, which act on the connection's copy.
#include <mutex>
#include <string>
#include <vector>

#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/client_config_state.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/wire_text.h"
#include "peers/server/store.h"

namespace qorv::server {
namespace {

using namespace client_config;

// The server-wide editing section and the connection that holds it.
struct EditingSection {
  std::mutex mutex;
  const void* owner = nullptr;
};

// A connection's hold on the section, given back when the connection ends.
struct SectionHold {
  EditingSection* section = nullptr;
  ~SectionHold() {
    if (section == nullptr) return;
    std::lock_guard<std::mutex> lock(section->mutex);
    if (section->owner == this) section->owner = nullptr;
  }
};

Reply OkFields(const std::vector<std::string>& fields) {
  Reply reply = Ok();
  for (const std::string& field : fields) reply.body += "~~" + field;
  return reply;
}

// The first `count` values of the group from the connection's copy.
Reply GetGroup(Session& session, const Args& args, const Group& group, size_t count) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  std::vector<std::string> values = GroupValues(State(session).values, group);
  values.resize(count);
  return OkFields(values);
}

// Replaces the first `count` values of the group in the connection's copy; integers
// are kept as the clients' conversion reads them.
Reply SetGroup(Session& session, const Args& args, const Group& group, size_t count) {
  if (!args.Has(count)) return Fail(args.CountError(count));
  EditState& state = State(session);
  std::vector<std::string> values = GroupValues(state.values, group);
  for (size_t i = 0; i < count; ++i) {
    values[i] = group.kinds[i] == 'i' ? std::to_string(args.Long(i)) : args.Text(i);
  }
  state.values[group.key] = std::move(values);
  return Ok();
}

size_t BackupOptionCount(const Session& session) {
  return session.OldestFormat() || session.IntermediateFormat() ? 7 : kBackupOptions.size;
}

size_t ScheduleCount(const Session& session) {
  return session.OldestFormat() ? 33 : kSchedules.size;
}

QORV_SERVER_FUNCTION("nqcReadConfigInfo", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::string name = ConfigurationName(args.Text(0));
  Transaction tx(session.store());
  if (name.empty() || !ConfigurationExists(tx, name)) {
    return Fail("The configuration " + name + " does not exist");
  }
  Values values = LoadValues(tx, name);
  tx.Commit();
  EditState& state = State(session);
  state.configuration = name;
  state.values = std::move(values);
  state.save_set.reset();
  return Ok();
}

QORV_SERVER_FUNCTION("nqcWriteConfigInfo", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  EditState& state = State(session);
  std::string name = ConfigurationName(args.Text(0));
  if (name.empty()) name = state.configuration;
  if (name.empty()) return Fail("No configuration given");
  if (BreaksReply(name)) return Fail(BreaksReplyText("configuration name"));
  Transaction tx(session.store());
  bool created = !ConfigurationExists(tx, name);
  if (created) tx.Exec("INSERT INTO configurations(name) VALUES (?)", name);
  Values all = state.values;
  for (const Group* group : {&kBackupOptions, &kRestoreOptions, &kSchedules, &kThrottling,
                             &kAssetManagement, &kProtocols}) {
    all[group->key] = GroupValues(state.values, *group);
  }
  StoreValues(tx, name, all);
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session),
                (created ? "Configuration created: " : "Configuration saved: ") + name);
  tx.Event("clientconfigchanged\t" + name);
  tx.Commit();
  state.configuration = name;
  return Ok();
}

QORV_SERVER_FUNCTION("nqcCheckConfigFile", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::string name = ConfigurationName(args.Text(0));
  Transaction tx(session.store());
  bool exists = !name.empty() && ConfigurationExists(tx, name);
  tx.Commit();
  if (!exists) return Fail("The configuration " + name + " does not exist");
  return Ok();
}

QORV_SERVER_FUNCTION("nqcReset", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  State(session) = EditState{};
  return Ok();
}

QORV_SERVER_FUNCTION("nqcCriticalSection", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  EditingSection& section = session.server().Slot<EditingSection>();
  SectionHold& hold = session.Slot<SectionHold>();
  std::lock_guard<std::mutex> lock(section.mutex);
  if (args.Int(0) == 0) {
    if (section.owner == &hold) section.owner = nullptr;
    return Ok();
  }
  // Never waits: a second editor is told at once instead of hanging its caller.
  if (section.owner != nullptr && section.owner != &hold) {
    return Fail("The configurations are being edited on another connection");
  }
  section.owner = &hold;
  hold.section = &section;
  return Ok();
}

QORV_SERVER_FUNCTION("nqcGetBackupOptions", kLoggedIn) {
  return GetGroup(session, args, kBackupOptions, BackupOptionCount(session));
}
QORV_SERVER_FUNCTION("nqcSetBackupOptions", kLoggedIn) {
  return SetGroup(session, args, kBackupOptions, BackupOptionCount(session));
}
QORV_SERVER_FUNCTION("nqcGetRestoreOptions", kLoggedIn) {
  return GetGroup(session, args, kRestoreOptions, kRestoreOptions.size);
}
QORV_SERVER_FUNCTION("nqcSetRestoreOptions", kLoggedIn) {
  return SetGroup(session, args, kRestoreOptions, kRestoreOptions.size);
}
QORV_SERVER_FUNCTION("nqcGetSchedules", kLoggedIn) {
  return GetGroup(session, args, kSchedules, ScheduleCount(session));
}
QORV_SERVER_FUNCTION("nqcSetSchedules", kLoggedIn) {
  return SetGroup(session, args, kSchedules, ScheduleCount(session));
}
QORV_SERVER_FUNCTION("nqcGetNetworkThrottlingProperties", kLoggedIn) {
  return GetGroup(session, args, kThrottling, kThrottling.size);
}
QORV_SERVER_FUNCTION("nqcSetNetworkThrottlingProperties", kLoggedIn) {
  return SetGroup(session, args, kThrottling, kThrottling.size);
}
QORV_SERVER_FUNCTION("nqcGetAssetManagement", kLoggedIn) {
  return GetGroup(session, args, kAssetManagement, kAssetManagement.size);
}
QORV_SERVER_FUNCTION("nqcSetAssetManagement", kLoggedIn) {
  return SetGroup(session, args, kAssetManagement, kAssetManagement.size);
}
QORV_SERVER_FUNCTION("nqcGetClientProtocols", kLoggedIn) {
  return GetGroup(session, args, kProtocols, kProtocols.size);
}
QORV_SERVER_FUNCTION("nqcSetClientProtocols", kLoggedIn) {
  return SetGroup(session, args, kProtocols, kProtocols.size);
}

}  // namespace
}  // namespace qorv::server
