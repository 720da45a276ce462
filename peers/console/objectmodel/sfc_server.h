// SFCServer: one administrator's connection to a backup server, the entry to
// everything the server holds. Owned by the console's server node while connected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_object.h"
#include "peers/console/objectmodel/sfc_server_settings.h"

struct ConnectDescr;
class INotificationSink;
class SFCOrganization;
class SFCMessageLog;
class SFCUserConfigurations;
class SFCAllBackupSets;
class SFCServerConnectionPreferences;

class SFC_EXPORT SFCServer : public SFCObject {
 public:
  SFCServer();
  // Closes the connection (and its event notifier); objects made with GetConid()
  // fail with "Not connected to the server" afterwards.
  ~SFCServer() override;
  SFCServer(const SFCServer&) = delete;
  SFCServer& operator=(const SFCServer&) = delete;

  // Opens the connection. 1, or 0 with the transport's text.
  int Connect(const std::string& host, int port);
  // Logs on: 0 refused (text set), 1 logged on, 2 logged on with a notice (a
  // restricted administrator: the server's configuration is not theirs to change).
  int Login(const std::string& user, const std::string& password);
  // Starts the stub libraries for this connection and reads the server's version
  // and root organization. 1, or 0 with the server's text.
  int Startup();
  // Asks the connected server for its version (no login needed); GetVersion gives
  // it afterwards. 1, or 0 when not connected.
  int ReadVersion();

  std::string GetHostName() const { return host_; }
  int GetPort() const { return port_; }
  std::string GetVersion() const { return version_; }
  // The connection number other objects are made with; 0 before Login succeeded.
  int GetConid() const { return conid_; }
  // The login result kept from Login (0, 1 or 2).
  int GetLoginResult() const { return loginResult_; }
  // 1 when the server answers a call now, else 0 with the reason.
  int isServerRunning();
  // Lets user `user` move here from server `source` (the source's name as it calls
  // itself to this server): an administrator of this server grants what the source's
  // ExportUserToServer then does. 1, or 0 with the server's text.
  int GrantUserMove(const std::string& user, const std::string& source);

  // A password in a storable form (the transport's scrambled upper-case hex) and
  // back. Decrypt of text that is not such a form gives "".
  static std::string Encrypt(const std::string& text);
  static std::string Decrypt(const std::string& text);

  // The root organization, read at the first call and owned here; null with the
  // server's text when it cannot be read.
  SFCOrganization* GetMyOrganization();
  // The server's message log, owned here.
  SFCMessageLog* GetMessageLog();
  // The configurations (default, new ones) and the backup-set operations, owned here.
  SFCUserConfigurations* GetUserConfigurations();
  SFCAllBackupSets* GetAllBackupSets();
  // The monitor rows, one "#"-joined text per row, replacing `rows`. 1, or 0.
  int GetActivityMonitorInfo(std::vector<std::string>& rows);
  int GetConnectivityMonitorInfo(std::vector<std::string>& rows);

  // The data protection, data growth and media management options (1, or 0 with the
  // server's text; the outputs are left alone on failure).
  int GetDataProtectionSecurityData(SFCDataProtection& out);
  int SetDataProtectionSecurityData(const SFCDataProtection& in);
  int GetDataGrowthScheduleAndFilter(SFCDataGrowth& out);
  int SetDataGrowthScheduleAndFilter(const SFCDataGrowth& in);
  int GetMediaManagementOptions(SFCMediaManagement& out);
  int SetMediaManagementOptions(const SFCMediaManagement& in);
  // The server-wide options, all kept in the server's one options record (read afresh
  // by every getter; a setter rewrites the record with the other values as stored):
  // the backup options (four ints), the restore options (default location, prompt
  // before overwriting) and the parameters of new users (an int and a text). 1, or 0
  // with the server's text; outputs are left alone on failure.
  int GetBackupOptions(int& o1, int& o2, int& o3, int& o4);
  int SetBackupOptions(int o1, int o2, int o3, int o4);
  int GetRestoreOptions(std::string& location, int& prompt);
  int SetRestoreOptions(const std::string& location, int prompt);
  int GetCreateUserParams(int& value, std::string& text);
  int SetCreateUserParams(int value, const std::string& text);
  // The tape backup servers the data protection can use, replacing `names`. 1 or 0.
  int GetMerovantServers(std::vector<std::string>& names);
  // The server folder the client packages are stored in. 1 or 0 with the text.
  int GetRemoteFolder(std::string& folder);
  // Reads the backup drive and the server's protocols again when they were read
  // before. 1, or 0 with the text of the first that fails (the rest is not read).
  int RefreshServerConfigurations();
  // The server's domain and whether it is a member of it. 1 or 0 with the text.
  int GetServerDomain(std::string& domain, int& isMember);
  // Client deployment, owned here.
  SFCAutoClientInstaller* GetAutoClientInstaller();
  // The backup disk, read afresh (owned here); null with the text when unreadable.
  SFCBackupDrive* GetBackupDrive();
  // The server's client protocols, read afresh (owned here); null with the text.
  SFCServerConnectionPreferences* GetServerConnectionPreferences();

  // Appends the records of report file `second` to report file `target`. 1 or 0.
  static int sfcxmlcat(const std::string& target, const std::string& second);

  // Starts the server's event notifier for this connection, handing events to `sink`
  // on the notifier's own thread. `sink` must live until that thread has ended, which
  // is after this object is destroyed (so in practice, for the process). 1 or 0.
  int StartEventNotifier(INotificationSink* sink);

  // The transport descriptor, for calls the object model does not cover; null before
  // Connect. Calls on it must not overlap with this object's own.
  ConnectDescr* GetDescriptor() const { return cd_; }

 private:
  void Close();

  ConnectDescr* cd_ = nullptr;
  int conid_ = 0;
  int loginResult_ = 0;
  bool notifierStarted_ = false;
  std::string host_;
  int port_ = 0;
  std::string version_;
  std::unique_ptr<SFCOrganization> root_;
  std::unique_ptr<SFCMessageLog> messageLog_;
  std::unique_ptr<SFCUserConfigurations> configurations_;
  std::unique_ptr<SFCAllBackupSets> allBackupSets_;
  std::unique_ptr<SFCAutoClientInstaller> autoClientInstaller_;
  std::unique_ptr<SFCBackupDrive> backupDrive_;
  std::unique_ptr<SFCServerConnectionPreferences> connections_;
};
