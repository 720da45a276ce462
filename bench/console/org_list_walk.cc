// The object-model side of org_list_bench.mjs, and the users it measures.
//   org_list_walk fill DATABASE ORGANIZATION USERS
//     stores an organization under the root with USERS users in a QorvServer's store
//     (one transaction, the way the server's own tables hold them);
//   org_list_walk walk HOST PORT ORGANIZATION USERS RUNS
//     logs on as admin and RUNS times reads the organization tree afresh through
//     SFCOrganization and walks the users of ORGANIZATION, reading of each the values
//     the console's list shows (name, state flags, last backup, storage,
//     configuration, last login, data path, last host, deployment state, version, the
//     moved flag of its icon) the way the object model offers them for many users
//     (LoadUserValues, then the getters); prints the milliseconds of each run, one a
//     line (the log-on is not timed).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"

namespace {

int Fail(const std::string& text) {
  std::fprintf(stderr, "org_list_walk: %s\n", text.c_str());
  return 1;
}

int Fill(const char* database, const std::string& organization, int users) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return Fail(std::string(database) + ": cannot open");
  }
  sqlite3_busy_timeout(db, 10000);
  auto exec = [&](const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  sqlite3_stmt* org = nullptr;
  sqlite3_stmt* user = nullptr;
  bool ok = exec("BEGIN IMMEDIATE") &&
            sqlite3_prepare_v2(db, "INSERT INTO organizations(name, parent_id) VALUES(?, 1)", -1,
                               &org, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               "INSERT INTO users(name, user_id, configuration, org_id)"
                               " VALUES(?, ?, 'Default', ?)",
                               -1, &user, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_text(org, 1, organization.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(org) == SQLITE_DONE;
  }
  sqlite3_int64 orgId = sqlite3_last_insert_rowid(db);
  for (int i = 0; ok && i < users; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "user%05d", i);
    sqlite3_bind_text(user, 1, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(user, 2, 500000 + i);
    sqlite3_bind_int64(user, 3, orgId);
    ok = sqlite3_step(user) == SQLITE_DONE;
    sqlite3_reset(user);
  }
  ok = ok && exec("COMMIT");
  std::string error = sqlite3_errmsg(db);
  sqlite3_finalize(org);
  sqlite3_finalize(user);
  sqlite3_close(db);
  return ok ? 0 : Fail(error);
}

int Walk(const std::string& host, int port, const std::string& organization, int users, int runs) {
  SFCServer server;
  if (!server.Connect(host, port) || !server.Login("admin", "secret") || !server.Startup()) {
    return Fail(SFCObject::GetLastError());
  }
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    auto root = std::make_unique<SFCOrganization>(server.GetConid(), "My Organization");
    root->MarkStored();
    if (!root->Refresh(0)) return Fail(SFCObject::GetLastError());
    SFCOrgNode* node = root->FindNode(organization);
    if (node == nullptr) return Fail("no organization " + organization);
    if (node->GetType() != SFCOrgNode::kOrganization) return Fail(organization + " is a user");
    if (!static_cast<SFCOrganization*>(node)->LoadUserValues()) {
      return Fail(SFCObject::GetLastError());
    }
    int count = 0;
    size_t characters = 0;
    node->SetStartPosition();
    for (SFCOrgNode* child = node->GetNext(); child != nullptr; child = node->GetNext()) {
      characters += child->GetName().size();
      ++count;
      if (child->GetType() != SFCOrgNode::kUser) continue;
      auto* user = static_cast<SFCUser*>(child);
      characters += static_cast<size_t>(user->GetStatus()) + user->GetLastBackupDate().size() +
                    std::to_string(user->GetStorageSize()).size() + user->GetConfig().size() +
                    user->GetLastLoginDate().size() + user->GetDataPath().size() +
                    user->GetLastHost().size() + std::to_string(user->GetDeploymentStat()).size() +
                    user->GetVersion().size() + static_cast<size_t>(user->GetMoved());
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
    if (count != users) return Fail("walked " + std::to_string(count) + " users");
    // The values are read, as a list would show them; their length goes to stderr at
    // the end, so that reading them is kept.
    std::printf("%.3f\n", ms);
    if (run + 1 == runs) std::fprintf(stderr, "%zu characters of values\n", characters);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "fill") == 0) {
    return Fill(argv[2], argv[3], std::atoi(argv[4]));
  }
  if (argc == 7 && std::strcmp(argv[1], "walk") == 0) {
    return Walk(argv[2], std::atoi(argv[3]), argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
  }
  std::fprintf(stderr,
               "usage: %s fill DATABASE ORGANIZATION USERS\n"
               "       %s walk HOST PORT ORGANIZATION USERS RUNS\n",
               argv[0], argv[0]);
  return 2;
}
