// User configurations and their backup sets. A configuration is read with Refresh
// (its values, through the client stub's editing copy on the server) and stored with
// Save; its backup sets are read with GetBackupSets()->Refresh().
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_collection.h"
#include "peers/console/objectmodel/sfc_config_parts.h"
#include "peers/console/objectmodel/sfc_file_selection.h"

class SFCUserConfiguration;
class SFCBackupSets;
struct ConnectDescr;

// The values of one backup set, in the order the server keeps its general values.
class SFC_EXPORT SFCBackupSet : public SFCObject {
 public:
  static constexpr int kCount = 10;
  // A set of `parent` (may be null: a set of no configuration).
  SFCBackupSet(int conid, const std::string& name, SFCBackupSets* parent = nullptr);

  const std::string& GetName() const { return name_; }
  // A new name, stored with Save (a stored set is saved under the new name and the
  // old one removed).
  void SetName(const std::string& name) { name_ = name; }
  SFCBackupSets* GetParent() const { return parent_; }
  SFCUserConfiguration* GetParentConfig() const;

  int GetSchedule() const { return values_[0]; }  // 0 to 6
  int SetSchedule(int type);
  int GetBackupType() const { return values_[1]; }  // 0 by type, 1 by name, 2 by wildcard
  int SetBackupType(int type);
  int GetDefaultBackupMethod() const { return values_[2]; }
  int GetGracePeriod() const { return values_[3]; }
  int GetRetainDeletedFiles() const { return values_[4]; }
  int GetServerRevisions() const { return values_[5]; }
  int GetLocalRevisionLimit() const { return values_[6]; }
  int GetPurgeBackup() const { return values_[7]; }
  std::array<int, kCount>& values() { return values_; }

  // The configurations using this set, as the server names them (", "-joined).
  std::string GetBackupSetConfigurations();
  // Reads the set's values from the server. 1 or 0 with the text.
  int Refresh();
  // Stores the set's values in its configuration, with its file selection when that
  // was read or set (SetGotData). 1 or 0 with the text.
  int Save();

  // The file selection. A Get reads it from the server the first time (1, or 0 with
  // the text) and hands out copies; a Set replaces the lists it names in the set's
  // selection, stored by the next Save (1, or 0 with the text when the selection
  // could not be read). The last list of each is the wildcards excluded from the
  // selection.
  int GetFilesByName(SFCPathSpecs& paths, SFCWildCards& excluded);
  int SetFilesByName(const SFCPathSpecs& paths, const SFCWildCards& excluded);
  // File types (extensions) included, a second list of types, the folders they are
  // looked for in.
  int GetFilesByType(std::vector<std::string>& types, std::vector<std::string>& otherTypes,
                     SFCPathSpecs& paths, SFCWildCards& excluded);
  int SetFilesByType(const std::vector<std::string>& types,
                     const std::vector<std::string>& otherTypes, const SFCPathSpecs& paths,
                     const SFCWildCards& excluded);
  int GetFilesByWildCard(SFCWildCards& included, SFCWildCards& excluded);
  int SetFilesByWildCard(const SFCWildCards& included, const SFCWildCards& excluded);
  // 1: the selection held here is the set's (a new set's, or one set whole); Save
  // stores it. 0: it is read from the server again at the next Get.
  void SetGotData(int got);
  // Empties the selection held here; the next Save stores the set without entries.
  int DeleteData();

 private:
  friend class SFCBackupSets;
  std::string Configuration() const;
  // Reads the selection of the stored set into files_ (stub lock held).
  int ReadSelection(ConnectDescr* cd);
  // Adds the held selection to the connection's loaded set (stub lock held).
  void WriteSelection(ConnectDescr* cd) const;
  // The selection is read and the caller may copy it. 1 or 0 with the text.
  int EnsureSelection();

  // The entries of the set's lists, as the server keeps them: file types in the
  // application list, by-type folders as extension paths, by-name folders as files
  // paths with their files, and the two wildcard lists.
  struct Selection {
    std::vector<std::pair<std::string, std::string>> apps;  // other entries kept as read
    std::vector<std::string> types, otherTypes;
    SFCPathSpecs typePaths, namePaths;
    SFCWildCards included, excluded;
  };
  std::unique_ptr<Selection> files_ = std::make_unique<Selection>();
  bool gotData_ = false;

  int conid_;
  std::string name_;
  std::string storedName_;  // the name on the server ("" for a new set)
  SFCBackupSets* parent_;
  std::array<int, kCount> values_{};
};

// The sets of one configuration; with no configuration, the sets of the unassigned one.
class SFC_EXPORT SFCBackupSets : public SFCCollection<SFCBackupSet> {
 public:
  SFCBackupSets(int conid, SFCUserConfiguration* parent) : conid_(conid), parent_(parent) {}
  SFCUserConfiguration* GetParent() const { return parent_; }
  // Reads the configuration's sets and their values again. 1 or 0 with the text.
  int Refresh();
  // Stores every set. 1, or 0 at the first refusal.
  int Save();

 private:
  int conid_;
  SFCUserConfiguration* parent_;
  // Sets the server no longer lists: kept valid for whoever still holds them.
  std::vector<std::unique_ptr<SFCBackupSet>> retired_;
};

class SFC_EXPORT SFCUserConfiguration : public SFCObject {
 public:
  // The configuration `name` of connection `conid`; a new one when the server has none
  // of that name (its values then start as the default configuration's).
  SFCUserConfiguration(int conid, const std::string& name);
  ~SFCUserConfiguration() override;

  const std::string& GetName() const { return name_; }
  // The name it is stored under at the next Save (a new configuration only: a stored
  // one keeps its name, 0 and "IDS_RENAME_STORED" from "SFCUserConfiguration::SetName").
  int SetName(const std::string& name);

  // Reads the values from the server. 1 or 0 with the text.
  int Refresh();
  // Stores the values (creating the configuration when new). 1 or 0 with the text.
  int Save();

  SFCBackupSets* GetBackupSets() { return &backupSets_; }
  SFCBackupOptions* GetBackupOptions() { return &backupOptions_; }
  SFCRestoreOptions* GetRestoreOptions() { return &restoreOptions_; }
  SFCSchedules* GetSchedules() { return &schedules_; }
  SFCAssetTracker* GetAssetTracker() { return &assetTracker_; }
  SFCClientConnectionPreferences* GetClientConnectionPreferences() { return &connection_; }

  // Copies the configuration to server `host`:`port` (logged on as this connection's
  // administrator). `option` bit 0: replace one of that name there; bit 1: with its
  // backup sets. 1 or 0 with the text.
  int CopyConfigToServer(const std::string& host, int port, int option);

 private:
  friend class SFCUserConfigurations;
  int conid_;
  std::string name_;
  bool stored_ = false;
  SFCBackupSets backupSets_;
  SFCBackupOptions backupOptions_;
  SFCRestoreOptions restoreOptions_;
  SFCSchedules schedules_;
  SFCAssetTracker assetTracker_;
  SFCClientConnectionPreferences connection_;
};

// The server's default configuration.
class SFC_EXPORT SFCUserConfigurations : public SFCCollection<SFCUserConfiguration> {
 public:
  explicit SFCUserConfigurations(int conid) : conid_(conid) {}
  // The reserved name that stands for no configuration.
  static std::string GetNameOfUnassignedConfig() { return "<Unassigned>"; }
  // The default configuration's name; "" with the text when it cannot be read.
  std::string GetDefault();
  // Makes `name` the default. 1 or 0 with the text.
  int SetDefault(const std::string& name);
  // Reads the names of the server's configurations (the unassigned one left out).
  // Configurations still there keep their objects; new ones are read with their own
  // Refresh when used; ones the server does not list (an Add never saved among them)
  // leave the list but stay valid. 1 or 0 with the text.
  int Refresh();
  // Deletes configuration `name` on the server (its sets go with it) and drops it from
  // the list; an object of it stays valid for whoever holds it. 1 or 0 with the text.
  int Delete(const std::string& name);

 private:
  int conid_;
  // Configurations dropped from the list: kept valid for whoever still holds them.
  std::vector<std::unique_ptr<SFCUserConfiguration>> retired_;
};
