/*
 * Keeps a process-wide table from connection numbers to the descriptor, host, port and logon of
 * each connection. Every function takes the table's mutex for the whole lookup and returns copies,
 * so report workers on other threads may call them. LockStubs hands out a separate recursive mutex
 * that serializes stub calls.
 */
#include "peers/console/objectmodel/connection_table.h"

#include <map>

#include "peers/console/objectmodel/names.h"

namespace harrow {
namespace {

struct Entry {
  ConnectDescr* cd;
  std::string host;
  int port;
  std::string user;
  std::string password;
};

struct Table {
  std::mutex lock;
  std::map<int, Entry> entries;
  // Only incremented, so a number that has been unregistered is not handed out again.
  int next = 1;
};

Table& Connections() {
  static Table* table = new Table;  // never destroyed: report workers may outlive main
  return *table;
}

}  // namespace

int RegisterConnection(ConnectDescr* cd, const std::string& host, int port,
                       const std::string& user, const std::string& password) {
  Table& table = Connections();
  std::lock_guard guard(table.lock);
  int conid = table.next++;
  // The host is stored exactly as given; FindConnectionByHost compares it without regard to case.
  table.entries[conid] = Entry{cd, host, port, user, password};
  return conid;
}

bool ConnectionCredentials(int conid, std::string& user, std::string& password) {
  Table& table = Connections();
  std::lock_guard guard(table.lock);
  auto it = table.entries.find(conid);
  if (it == table.entries.end()) return false;
  user = it->second.user;
  password = it->second.password;
  return true;
}

ConnectDescr* FindConnectionByHost(const std::string& host, int& port) {
  Table& table = Connections();
  std::lock_guard guard(table.lock);
  // The map iterates in number order, so when several connections name the same host, the
  // lowest-numbered one wins; `port` is written only on a match.
  for (const auto& [conid, entry] : table.entries) {
    if (!SameName(entry.host, host)) continue;
    port = entry.port;
    return entry.cd;
  }
  return nullptr;
}

void UnregisterConnection(int conid) {
  Table& table = Connections();
  std::lock_guard guard(table.lock);
  // Erasing an unknown number does nothing.
  table.entries.erase(conid);
}

ConnectDescr* FindConnection(int conid) {
  Table& table = Connections();
  std::lock_guard guard(table.lock);
  auto it = table.entries.find(conid);
  return it == table.entries.end() ? nullptr : it->second.cd;
}

bool IsListedDescriptor(ConnectDescr* cd) {
  Table& table = Connections();
  std::lock_guard guard(table.lock);
  for (const auto& [conid, entry] : table.entries) {
    if (entry.cd == cd) return true;
  }
  return false;
}

std::string ConnectionHost(int conid) {
  Table& table = Connections();
  std::lock_guard guard(table.lock);
  auto it = table.entries.find(conid);
  return it == table.entries.end() ? std::string() : it->second.host;
}

int ConnectionPort(int conid) {
  Table& table = Connections();
  std::lock_guard guard(table.lock);
  auto it = table.entries.find(conid);
  return it == table.entries.end() ? 0 : it->second.port;
}

// Recursive, so a thread that already holds it may take it again, for instance inside a stub's
// reply walk. The mutex is heap-allocated and never freed, like the table, and the returned lock
// releases it when it goes out of scope.
std::unique_lock<std::recursive_mutex> LockStubs() {
  static std::recursive_mutex* stubs = new std::recursive_mutex;
  return std::unique_lock(*stubs);
}

}  // namespace harrow
