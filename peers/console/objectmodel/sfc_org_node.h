// The organization tree of a server: organizations holding organizations and users.
// Objects are made with a connection number (SFCServer::GetConid). A node read from
// the server is "stored"; one the caller makes is not, until Add puts it there.
// Nodes of the tree are owned by their parent; a node removed from the tree stays
// valid (flagged deleted) until its server object is destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_object.h"
#include "peers/console/objectmodel/sfc_progress.h"

class SFCOrganization;

class SFC_EXPORT SFCOrgNode : public SFCObject {
 public:
  enum Type { kOrganization = 1, kUser = 2 };

  ~SFCOrgNode() override;
  SFCOrgNode(const SFCOrgNode&) = delete;
  SFCOrgNode& operator=(const SFCOrgNode&) = delete;

  int GetType() const { return type_; }
  const std::string& GetName() const { return name_; }
  int GetConid() const { return conid_; }
  // The organization holding this node; null for the root and for a node not added.
  SFCOrganization* GetParent() const { return parent_; }

  // Walk of the direct children (a user has none): SetStartPosition, then GetNext
  // until it returns null.
  void SetStartPosition() { cursor_ = 0; }
  SFCOrgNode* GetNext();
  // The direct children, in the server's order; returns their number.
  int GetNodes(std::vector<SFCOrgNode*>& out) const;
  // This node or the first one below it (depth first) of that name, compared without
  // regard to case; null when none.
  SFCOrgNode* FindNode(const std::string& name);

  // Reads the node again from the server. 1, or 0 with the server's text.
  virtual int Refresh(int flag = 0) = 0;
  // A stored node is renamed on the server at once; another only takes the name.
  int SetName(const std::string& name, int flag = 0);
  // A user's flag, or the flag of every user below an organization; on the server
  // at once for stored nodes. 1, or 0 with the server's text.
  int SetActive(int active);
  int SetProtected(int isProtected);
  // Bit 0: not active (the console's lock icon), bit 1: protected. Organizations: 0.
  virtual int GetStatus() { return 0; }
  // Writes a stored node's values to the server (a new node: see Add).
  virtual int Save() = 0;
  // Moves a stored node under `target` (a stored organization). 1, or 0 with the text.
  int Move(SFCOrganization* target);

  // Flags a node that the server no longer holds, so that Delete only takes it out
  // of the tree.
  void SetDeleted(int deleted) { deleted_ = deleted != 0; }
  int GetDeleted() const { return deleted_ ? 1 : 0; }
  // Deletes the node on the server (unless flagged deleted) and takes it out of its
  // parent's children. 1, or 0 with the server's text and the tree unchanged.
  int Delete();

  int IsStored() const { return stored_ ? 1 : 0; }
  void MarkStored() { stored_ = true; }

 protected:
  SFCOrgNode(int conid, std::string name, int type);

  virtual int RenameOnServer(const std::string& name) = 0;
  virtual int DeleteOnServer() = 0;
  virtual int SetFlagOnServer(bool active, int value) = 0;

  // The tree's root, which keeps the nodes taken out of the tree.
  SFCOrganization* Root();

  int conid_;
  std::string name_;
  int type_;
  SFCOrganization* parent_ = nullptr;
  std::vector<std::unique_ptr<SFCOrgNode>> children_;
  size_t cursor_ = 0;
  bool stored_ = false;
  bool deleted_ = false;

  friend class SFCOrganization;
};

// The options of a report: the console's report dialog fills them.
struct SFCReportOptions {
  int detailLevel = 0;
  int sizeRange = 0, sizeMin = 0, sizeMax = 0;  // changed-files and storage reports
  int dateRange = 0;                            // nonzero: only the dates below
  std::string startDate, endDate;               // "%d,%m,%Y"
};

class SFC_EXPORT SFCOrganization : public SFCOrgNode {
 public:
  // A new organization (not stored) of connection `conid`.
  SFCOrganization(int conid, std::string name);
  ~SFCOrganization() override;

  // Reads this organization's subtree from the server; nodes still there keep their
  // objects, new ones are added, vanished ones are flagged deleted and taken out.
  int Refresh(int flag = 0) override;
  int Save() override;

  // Reads the values of this organization's users that were not read yet (those the
  // getters of SFCUser give, the login state too) in one call, where each user would
  // otherwise ask twice on first use. 1 (also when none was wanted); 0 with the
  // server's text, and the users then read their values one by one as before.
  int LoadUserValues();

  // Stores `node` (not stored) on the server under this organization and takes it
  // over. 1; 0 with the server's text, and the caller keeps `node`.
  int Add(SFCOrgNode* node);

  // Long operations, with the progress callback (may be null).
  // Imports the user package `file` (a server path) into this organization.
  int ImportUser(const std::string& file, SFCProgressCallback callback);
  // Copies `user` from server `host`:`port`, logging on there as `admin`, into this
  // organization. The user stays on the other server.
  int ImportUserFromServer(const std::string& host, int port, const std::string& user,
                           const std::string& admin, const std::string& password,
                           SFCProgressCallback callback);
  // Writes user `user`'s package to the server path `file`.
  int ExportUser(const std::string& user, const std::string& file, SFCProgressCallback callback);

  // Reports on `nodes` (node names; "__$&$§!__" is the whole server): the XML file
  // lands in the temporary folder, its path then in GetLastReportXMLFile. 1 or 0.
  int DoReport(const std::string& type, const std::vector<std::string>& nodes,
               const SFCReportOptions& options);
  int DoOrganizationReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoConfigurationReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoChangedFilesReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoActivityReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoBackupLogReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoServerStorageReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoMessageLogReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoApplicationsReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoHardwareReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoMigratedFilesReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoDataGrowthJobsReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  int DoAnalyzerReport(const std::vector<std::string>& nodes, const SFCReportOptions& o);
  std::string GetLastReportXMLFile() const { return lastReport_; }

 protected:
  int RenameOnServer(const std::string& name) override;
  int DeleteOnServer() override;
  int SetFlagOnServer(bool active, int value) override;

 private:
  friend class SFCOrgNode;
  friend class SFCUser;

  // One node of the server's tree list: name, depth below the root, type.
  struct TreeEntry {
    std::string name;
    int depth;
    int type;
  };
  // Makes the children of this organization those of entries[begin, end) one level
  // below `depth`, keeping the objects of nodes that are still there. Names of new
  // nodes are moved out of `entries`.
  void Reconcile(std::vector<TreeEntry>& entries, size_t begin, size_t end, int depth);

  // Takes `node` out of this organization's children into the root's keeping.
  void Retire(SFCOrgNode* node);
  // Makes `node` a child of this organization.
  void Adopt(std::unique_ptr<SFCOrgNode> node);
  std::unique_ptr<SFCOrgNode> Release(SFCOrgNode* node);
  // Moves `node` under this organization on the server. 1 or 0.
  int MoveHere(SFCOrgNode* node);

  std::vector<std::unique_ptr<SFCOrgNode>> retired_;  // the root's only
  std::string lastReport_;
  size_t lastTreeSize_ = 0;
};

// A restore of a user's backed-up files into a folder of the server.
struct SFCRestoreRequest {
  std::string source;          // a folder of the user's files, backslashes ("" all)
  unsigned long dosTime = 0;   // only files changed at or before (DOS date and time; 0 any)
  std::string destination;     // a folder below the server's data folder ("" Restore\<user>)
  int overwrite = 0;           // an existing file: 0 ask, 1 replace, 2 keep
  std::string pattern;         // file names ("" or "*" all)
  int subfolders = 1;          // 1: the source's subfolders too
};
// Asked before an existing file is replaced (restore with overwrite 0): 1 replaces it.
typedef int (*SFCOverwritePrompt)(const char* fileName);

class SFC_EXPORT SFCUser : public SFCOrgNode {
 public:
  // A new user (not stored) of connection `conid`; `flag` 1 marks one made for the
  // new-user dialog (nothing else differs).
  SFCUser(int conid, std::string name, int flag = 0);
  ~SFCUser() override;

  // Reads the user's values from the server (they are read once on first use).
  int Refresh(int flag = 0) override;
  // Writes the values changed with the setters below.
  int Save() override;
  // Stores a new user under `organization` (its root when null) with the values set.
  int AddToDB(SFCOrganization* organization = nullptr);

  int GetStatus() override;
  int GetActive();
  int GetProtected();
  unsigned long GetID();
  std::string GetConfig();
  // A stored user is assigned at once; a new one takes the name for AddToDB.
  int SetConfig(const std::string& configuration);
  std::string GetPassword();
  void SetPassword(const std::string& password) { V().password = password; }
  std::string GetDataPath();
  std::string GetLastBackupDate();  // in the user's locale; "" when never
  // The same as the server keeps it: a DOS date and time, 0 when never.
  unsigned long GetLastBackupTime();
  int GetCodepage();
  // Kept by the server in the user's record: the last client host, the client
  // version, storage in kilobytes and the deployment state.
  std::string GetLastHost();
  std::string GetVersion();
  unsigned long GetStorageSize();
  unsigned long GetDeploymentStat();
  // The last login of the user's client in the user's locale ("" when never), and 1
  // when the user was moved to another server (it stays here, inactive), else 0. Read
  // once on first use, again after Refresh.
  std::string GetLastLoginDate();
  int GetMoved();
  // The names of the user's backups, replacing `names`. 1 or 0.
  int GetListOfBackups(std::vector<std::string>& names);
  // The user's backed-up files (paths below the user's data, backslashes, in name
  // order), replacing `files`. 1 or 0.
  int GetBackedUpFiles(std::vector<std::string>& files);
  // The revisions the server keeps of the backed-up file `file`, newest first, as
  // "ddmmyyyy hhmmss" texts, replacing `revisions`. 1 or 0.
  int GetRevisions(const std::string& file, std::vector<std::string>& revisions);

  int ClearPassword();
  int RestoreMigratedFiles(const std::string& path);

  // Long operations, with the progress callback (may be null).
  int MoveUserData(const std::string& target, SFCProgressCallback callback);
  // Moves the user to server `host`:`port` (`moveMode` 0 as is, 1 and 2 as a domain
  // account); this server keeps it inactive.
  int ExportUserToServer(const std::string& host, int port, int moveMode,
                         SFCProgressCallback callback);
  // Copies the user's backed-up data to the server path `target`.
  int ExportDataBase(const std::string& target, SFCProgressCallback callback);
  // Restores the user's files as `request` says, on the server. `prompt` may be null
  // (an existing file is then replaced). 1, or 0 with the server's text.
  int Restore(const SFCRestoreRequest& request, SFCProgressCallback callback,
              SFCOverwritePrompt prompt);

 protected:
  int RenameOnServer(const std::string& name) override;
  int DeleteOnServer() override;
  int SetFlagOnServer(bool active, int value) override;

 private:
  struct Values {
    std::string password, configuration, dataPath, organization, lastHost, version;
    unsigned long id = 0, flags = 0, created = 0, lastBackup = 0, storage = 0, deployment = 0;
    int active = 1, isProtected = 0, int6 = 1, codepage = 0;
    unsigned long lastLogin = 0;
    int moved = 0;
  };
  int EnsureLoaded();
  // Reads the login and move state once (nqsGetUserLoginInfo); 0 with the text.
  int EnsureLoginState();
  // The values, made on first use: a tree of many users reads few of them.
  Values& V();

  friend class SFCOrganization;  // fills the values of many users at once

  std::unique_ptr<Values> values_;
  bool loaded_ = false;
  bool loginStateLoaded_ = false;
};
