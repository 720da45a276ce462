// The two option nodes under each user configuration: its backup options and its
// restore options. They find their configuration through the configuration node above
// them (IConfigurationContext), show its values as label and value rows and edit them
// in the configuration forms of qorvdlgs' option dialogs, which store the whole
// configuration through its environment.
#pragma once

#include <string>

#include "plugin/clientprefs/client_prefs_nodes.h"

enum : int {
  IDS_CO_BACKUP_LABEL_FIRST = 24910,  // labels 24910 to 24922, see config_option_nodes.cc
  IDS_CO_RESTORE_LABEL_FIRST = 24925,  // labels 24925 and 24926
  IDS_CO_METHOD_FIRST = 24927,  // names of the backup methods 0 to 2: 24927 to 24929
};

class CSBackupOptionsTI : public CClntSettingsNode {
 public:
  int GetIcon() override;
  bool ReadRows(Rows& rows) override;
  bool Edit() override;
  std::string Image() const override { return "node_backup_options.gif"; }
};

class CSRestoreOptionsTI : public CClntSettingsNode {
 public:
  int GetIcon() override;
  bool ReadRows(Rows& rows) override;
  bool Edit() override;
  std::string Image() const override { return "node_restore_options.gif"; }
};
