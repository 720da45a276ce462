// IServerContext: what a server node offers the nodes below it. The server node
// implements it; the root reaches server nodes through dynamic_cast to it, and the
// nodes under a server read their connection through CPluginNode::GetOwner().
#pragma once

#include <string>

class SFCServer;
class SFCOrganization;
class CServerEnv;
class CPluginNode;

class IServerContext {
 public:
  virtual ~IServerContext() = default;
  // The logged-on connection; nullptr while not connected.
  virtual SFCServer* GetServer() = 0;
  // The server's root organization; nullptr while not connected.
  virtual SFCOrganization* GetRootOrganization() = 0;
  // The connection's environment (event subscriptions); nullptr while not connected.
  virtual CServerEnv* GetServerEnv() = 0;
  // The result of the last login: 1 full rights, 2 restricted.
  virtual int GetLoginResult() const = 0;
  // The server node itself.
  virtual CPluginNode* GetServerNode() = 0;
  virtual std::string GetHostName() const = 0;
  virtual unsigned GetPort() const = 0;
  // Credentials for the first connection only (the new-server command hands them over
  // when the user did not keep the password); not stored anywhere.
  virtual void SetFirstLogin(const std::string& user, const std::string& password) = 0;
};
