// The operations on backup sets across configurations and servers: moving a set from
// one configuration to another, removing it from one, and copying it to or from
// another server.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_configuration.h"

class SFC_EXPORT SFCAllBackupSets : public SFCCollection<SFCBackupSet> {
 public:
  explicit SFCAllBackupSets(int conid);
  ~SFCAllBackupSets() override;

  // Reads every set of every configuration (the unassigned one among them), ordered
  // by configuration and name; each set's GetParentConfig names its configuration (none
  // when unassigned). Sets still there keep their objects. 1 or 0 with the text.
  int Refresh();

  // Moves set `set` from configuration `from` to configuration `to`, entries and all.
  // 1, or 0 with the text (the set is then still in `from`).
  int Move(const std::string& set, const std::string& from, const std::string& to);
  // Removes set `set` from configuration `configuration`. 1, or 0 with the text.
  int Delete(const std::string& set, const std::string& configuration);
  // Copies set `set` of `configuration` to the configuration of the same name on server
  // `host`:`port` (logged on as this connection's administrator). `option` bit 0:
  // replace a set of that name there. 1, or 0 with the text.
  int CopyBackupSetToServer(const std::string& set, const std::string& configuration,
                            const std::string& host, int port, int option);
  // The same from server `host`:`port` to this one.
  int CopyBackupSetFromServer(const std::string& set, const std::string& configuration,
                              const std::string& host, int port, int option);

 private:
  int Copy(bool toOther, const std::string& set, const std::string& configuration,
           const std::string& host, int port, int option);

  // The configuration of a set listed here and the list object its sets point to.
  struct Owner;
  Owner& OwnerOf(const std::string& configuration);

  int conid_;
  std::map<std::string, std::unique_ptr<Owner>> owners_;
  // Sets the server no longer lists: kept valid for whoever still holds them.
  std::vector<std::unique_ptr<SFCBackupSet>> retired_;
};
