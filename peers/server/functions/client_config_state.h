// The client-configuration family's editing state of one connection and its store.
//
// A connection edits a copy of one configuration's values (options, schedules,
// throttling, asset management, restore options, protocols): nqcReadConfigInfo loads
// the copy, the setters change it, nqcWriteConfigInfo stores it under a name (creating
// the configuration when it is new). Backup sets (save sets) belong to a configuration
// and are edited the same way: read or initialised into the connection, changed, and
// stored by nqcWriteSaveSetProfile. Lists are walked with positions kept here.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qorv::server {

class Transaction;
class Session;

namespace client_config {

// A value group of a configuration and how many values it has in the newest format.
struct Group {
  const char* key;
  size_t size;
  const char* kinds;     // one letter per value: 's' text, 'i' integer
  const char* defaults;  // "~~"-free defaults joined by '|'
};

extern const Group kBackupOptions;    // 13 values; servers "1.1" and "11.0" know 7
extern const Group kRestoreOptions;   // text, integer
extern const Group kSchedules;        // 37 values; a "1.1" server knows 33
extern const Group kThrottling;       // 9 values
extern const Group kAssetManagement;  // text and 3 integers
extern const Group kProtocols;        // 24 values

using Values = std::map<std::string, std::vector<std::string>>;

// One entry of a save-set list: its fields and, for a files path, its files.
struct Entry {
  std::vector<std::string> fields;
  std::vector<Entry> files;
};

struct SaveSet {
  std::string configuration;
  std::string name;
  int type = 0;
  std::array<int, 10> misc{};
  std::vector<Entry> apps;             // text1, text2
  std::vector<Entry> extension_paths;  // path, value1, value2
  std::vector<Entry> files_paths;      // path, value1, value2, value3; files below
  std::vector<Entry> include_wildcards;
  std::vector<Entry> exclude_wildcards;  // t1..t4, value

  // Walking positions, reset when the set is read or initialised.
  size_t app_pos = 0, extension_pos = 0, files_path_pos = 0, file_pos = 0;
  size_t include_pos = 0, exclude_pos = 0;
  std::optional<size_t> walked_files_path;  // the files path whose files are walked
};

struct EditState {
  std::string configuration;  // loaded configuration ("" none yet)
  Values values;              // the loaded copy; missing groups read as defaults
  std::optional<SaveSet> save_set;
  std::vector<std::string> backup_set_list;
  size_t backup_set_pos = 0;
  std::vector<std::string> backed_up_files;  // the last nqcGetBackedUpFiles answer
  bool backed_up_files_known = false;
};

// The connection's editing state.
EditState& State(Session& session);

// The group's values in `values`, or its defaults, always `group.size` long.
std::vector<std::string> GroupValues(const Values& values, const Group& group);

// Loads / stores a configuration's values. Store replaces every group of `values`.
Values LoadValues(Transaction& tx, const std::string& configuration);
void StoreValues(Transaction& tx, const std::string& configuration, const Values& values);

// Save sets in the store.
std::optional<SaveSet> LoadSaveSet(Transaction& tx, const std::string& configuration,
                                   const std::string& name);
void StoreSaveSet(Transaction& tx, const SaveSet& set);
// True when a set was removed.
bool DeleteSaveSet(Transaction& tx, const std::string& configuration, const std::string& name);
std::vector<std::string> SaveSetNames(Transaction& tx, const std::string& configuration);
std::vector<std::string> ConfigurationsOfSaveSet(Transaction& tx, const std::string& name);

}  // namespace client_config
}  // namespace qorv::server
