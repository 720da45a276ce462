// Environments: what the console's nodes and dialogs share about one server (its
// object model connection and its event subscriptions). CServerEnv is made per
// connection by the server node; the others per organization, user or configuration.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "peers/console/envs/subscriber.h"
#include "peers/console/envs/ui_dispatcher.h"

class SFCServer;
class SFCOrganization;
class SFCUser;
class SFCUserConfiguration;
class SFCAllBackupSets;

class QORVENVS_EXPORT CEnv {
 public:
  virtual ~CEnv() = default;
  // 1 when this console offers the client-deployment tools (the "Tools" node).
  static int SupportTools();
  // The text of the last refused operation of any environment.
  static std::string GetLastError();
};

class QORVENVS_EXPORT CServerEnv : public CEnv {
 public:
  // Starts `server`'s event notifier (a logged-on connection, not owned, which must
  // outlive this object or be followed by SetDeleted before it goes).
  explicit CServerEnv(SFCServer* server);
  ~CServerEnv() override;
  CServerEnv(const CServerEnv&) = delete;
  CServerEnv& operator=(const CServerEnv&) = delete;

  // 1 when the notifier runs; 0 (text in GetLastError) when it could not be started.
  int IsNotifying() const { return notifying_ ? 1 : 0; }
  SFCServer* GetServer() const { return server_; }

  // Registers a receiver of the server's own events, delivered on the UI thread in
  // the order the server sent them. Returns the key that UnSubscribeServer takes.
  std::string SubscribeServer(ISubscriber* subscriber);
  // 1 when `key` was subscribed; its subscriber gets nothing more.
  int UnSubscribeServer(const std::string& key);

  // Registers a node that NotifySubscribers reaches (the server node relays what it
  // has taken to them). Returns the key for UnSubscribe.
  std::string Subscribe(ISubscriber* subscriber);
  int UnSubscribe(const std::string& key);
  // Passes an event on to every subscriber made with Subscribe, on the calling (UI)
  // thread: with its text through OnEventText, without through OnEvent.
  void NotifySubscribers(int event, const std::string& text);
  void NotifySubscribers(int event);

  // The server connection is going: events still on their way are dropped and no
  // subscriber is called again. Call before the SFCServer is destroyed.
  void SetDeleted();

  struct Shared;  // state the notifier's tasks share with this object

 private:
  SFCServer* server_;
  bool notifying_ = false;
  std::shared_ptr<Shared> shared_;
  class Relay;
  Relay* relay_ = nullptr;  // owned by the process: the notifier may outlive us
};

// An organization's environment: changes that the organization dialogs make.
class QORVENVS_EXPORT COrganizationEnv : public CEnv {
 public:
  // `organization`: the organization shown (not owned).
  COrganizationEnv(CServerEnv* server, SFCOrganization* organization);
  // Stores `child` (a new organization) under this organization and takes it over.
  int Add(SFCOrganization* child);
  // Deletes the organization on the server and from the tree. 1 or 0 (GetLastError).
  int Delete();
  SFCOrganization* GetOrganization() const { return organization_; }

 private:
  CServerEnv* server_;
  SFCOrganization* organization_;
};

// A user's environment: the new-user and user dialogs store through it.
class QORVENVS_EXPORT CUserEnv : public CEnv {
 public:
  // `user` may be null while a new user is being made.
  CUserEnv(CServerEnv* server, SFCOrganization* organization, SFCUser* user = nullptr);
  // Stores `user` (new) in the organization and takes it over; it becomes this
  // environment's user.
  int Add(SFCUser* user);
  // Writes the user's changed values.
  int Save();
  // Deletes the user on the server and from the tree.
  int Delete();
  SFCUser* GetUser() const { return user_; }

 private:
  CServerEnv* server_;
  SFCOrganization* organization_;
  SFCUser* user_;
};

// A configuration's environment: the configuration dialogs and sheets store through it.
class QORVENVS_EXPORT CUserConfigurationEnv : public CEnv {
 public:
  // `configuration` (not owned) of the server of `server`.
  CUserConfigurationEnv(CServerEnv* server, SFCUserConfiguration* configuration);
  // Stores the whole configuration (options, schedules, asset tracking). 1 or 0.
  int SaveConfiguration();
  // Makes configuration `name` the server's default. 1 or 0.
  int SetDefault(const std::string& name);
  // Deletes configuration `name` on the server, with the backup sets still in it; the
  // server refuses its default and one that users still use. 1 or 0.
  int Delete(const std::string& name);
  // The server's backup-set operations (owned by the server object); null when the
  // environment has no server.
  SFCAllBackupSets* GetAllBackupSets();
  SFCUserConfiguration* GetConfiguration() const { return configuration_; }

 private:
  CServerEnv* server_;
  SFCUserConfiguration* configuration_;
};
