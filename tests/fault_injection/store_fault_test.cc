// QorvServer's store under failing allocations and failing file I/O, in the way SQLite
// tests itself: the Nth allocation (or read, write, sync, truncate) of the database
// fails, N rising from 1 until the operation runs without meeting the fault. After each
// run the database must pass its integrity check, the change must be all there or not
// there at all (row counts of every table moved by exactly the clean run's amounts, or
// not at all), a "1" answer must mean it is there, and the server's own connection
// must go on working.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "peers/server/admins.h"
#include "peers/server/connection.h"
#include "peers/server/request.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"

namespace {

using qorv::server::Server;

// ---- the fault: armed with a countdown; the call that takes it to zero fails ----

enum class Fault { kAllocation, kIo };

std::atomic<bool> g_armed{false};
std::atomic<Fault> g_kind{Fault::kAllocation};
std::atomic<long> g_countdown{0};
std::atomic<bool> g_hit{false};

bool FailNow(Fault kind) {
  if (!g_armed.load() || g_kind.load() != kind) return false;
  if (g_countdown.fetch_sub(1) == 1) {
    g_hit = true;
    return true;
  }
  return false;
}

// Allocations.
sqlite3_mem_methods g_real{};
void* FaultyMalloc(int n) {
  return FailNow(Fault::kAllocation) ? nullptr : g_real.xMalloc(n);
}
void* FaultyRealloc(void* p, int n) {
  return FailNow(Fault::kAllocation) ? nullptr : g_real.xRealloc(p, n);
}

// File I/O: a VFS that wraps the default one and fails reads, writes, syncs and
// truncations of any file it opened.
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs{};
struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;
};
sqlite3_io_methods g_io{};

sqlite3_file* Real(sqlite3_file* f) {
  return reinterpret_cast<ShimFile*>(f)->real;
}
int ShimClose(sqlite3_file* f) {
  int rc = Real(f)->pMethods != nullptr ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
  sqlite3_free(Real(f));
  return rc;
}
int ShimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return FailNow(Fault::kIo) ? SQLITE_IOERR_READ : Real(f)->pMethods->xRead(Real(f), b, n, o);
}
int ShimWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  return FailNow(Fault::kIo) ? SQLITE_IOERR_WRITE : Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 s) {
  return FailNow(Fault::kIo) ? SQLITE_IOERR_TRUNCATE : Real(f)->pMethods->xTruncate(Real(f), s);
}
int ShimSync(sqlite3_file* f, int flags) {
  return FailNow(Fault::kIo) ? SQLITE_IOERR_FSYNC : Real(f)->pMethods->xSync(Real(f), flags);
}
int ShimFileSize(sqlite3_file* f, sqlite3_int64* s) {
  return Real(f)->pMethods->xFileSize(Real(f), s);
}
int ShimLock(sqlite3_file* f, int l) {
  return Real(f)->pMethods->xLock(Real(f), l);
}
int ShimUnlock(sqlite3_file* f, int l) {
  return Real(f)->pMethods->xUnlock(Real(f), l);
}
int ShimCheck(sqlite3_file* f, int* r) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
}
int ShimControl(sqlite3_file* f, int op, void* a) {
  return Real(f)->pMethods->xFileControl(Real(f), op, a);
}
int ShimSector(sqlite3_file* f) {
  return Real(f)->pMethods->xSectorSize(Real(f));
}
int ShimCaps(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShimShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), i, s, e, p);
}
int ShimShmLock(sqlite3_file* f, int o, int n, int fl) {
  return Real(f)->pMethods->xShmLock(Real(f), o, n, fl);
}
void ShimShmBarrier(sqlite3_file* f) {
  Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShimShmUnmap(sqlite3_file* f, int d) {
  return Real(f)->pMethods->xShmUnmap(Real(f), d);
}
int ShimFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
  *p = nullptr;  // no memory mapping: every page goes through xRead
  (void)f, (void)o, (void)n;
  return SQLITE_OK;
}
int ShimUnfetch(sqlite3_file*, sqlite3_int64, void*) {
  return SQLITE_OK;
}

int ShimOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  shim->base.pMethods = nullptr;
  shim->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_base->szOsFile));
  if (shim->real == nullptr) return SQLITE_NOMEM;
  std::memset(shim->real, 0, g_base->szOsFile);
  int rc = g_base->xOpen(g_base, name, shim->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (shim->real->pMethods != nullptr) shim->real->pMethods->xClose(shim->real);
    sqlite3_free(shim->real);
    return rc;
  }
  shim->base.pMethods = &g_io;
  return SQLITE_OK;
}

void InstallFaults() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  sqlite3_shutdown();
  sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_real);
  sqlite3_mem_methods faulty = g_real;
  faulty.xMalloc = FaultyMalloc;
  faulty.xRealloc = FaultyRealloc;
  sqlite3_config(SQLITE_CONFIG_MALLOC, &faulty);
  sqlite3_initialize();

  g_base = sqlite3_vfs_find(nullptr);
  g_io = {
      3,           ShimClose,      ShimRead,     ShimWrite,   ShimTruncate, ShimSync, ShimFileSize,
      ShimLock,    ShimUnlock,     ShimCheck,    ShimControl, ShimSector,   ShimCaps, ShimShmMap,
      ShimShmLock, ShimShmBarrier, ShimShmUnmap, ShimFetch,   ShimUnfetch};
  g_vfs = *g_base;
  g_vfs.zName = "qorv_fault";
  g_vfs.szOsFile = sizeof(ShimFile);
  g_vfs.xOpen = ShimOpen;
  sqlite3_vfs_register(&g_vfs, 1);
}

// ---- checks on the database file, through a connection of their own ----

std::map<std::string, long> RowCounts(const std::string& path, std::string& integrity) {
  std::map<std::string, long> counts;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    integrity = "cannot open";
    sqlite3_close(db);
    return counts;
  }
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
  integrity.clear();
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    integrity += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  std::vector<std::string> tables;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  for (const std::string& table : tables) {
    std::string sql = "SELECT count(*) FROM \"" + table + "\"";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW) counts[table] = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return counts;
}

std::map<std::string, long> Delta(const std::map<std::string, long>& before,
                                  const std::map<std::string, long>& after) {
  std::map<std::string, long> delta;
  for (const auto& [table, count] : after) {
    auto it = before.find(table);
    long d = count - (it == before.end() ? 0 : it->second);
    if (d != 0) delta[table] = d;
  }
  return delta;
}

// ---- a logged-in session on the server, driven without a socket peer ----

class StoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallFaults();
    server_ = std::make_unique<qorv::server::testing::TestServer>();
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv_), 0);
    connection_ = std::make_unique<qorv::server::Connection>(sv_[0]);
    session_ = std::make_unique<qorv::server::Session>(server_->server(), *connection_, 0);
    session_->SetLoggedIn("admin");
  }
  void TearDown() override {
    g_armed = false;
    session_.reset();
    connection_.reset();
    ::close(sv_[1]);
    server_.reset();
  }

  std::string Call(const std::string& body) {
    return qorv::server::HandleRequest(*session_, body).body;
  }
  std::string DbPath() { return server_->server().store().path(); }

  // Runs `change` with the Nth fault for N = 1, 2, ... until it runs clear; `undo`
  // puts the data back after a run that applied the change.
  void FailEveryStep(Fault kind, const std::string& change, const std::string& undo) {
    g_kind = kind;
    std::string integrity;
    auto before = RowCounts(DbPath(), integrity);
    ASSERT_EQ(integrity, "ok");
    ASSERT_EQ(Call(change).substr(0, 1), "1") << "the change fails even without faults";
    auto applied = Delta(before, RowCounts(DbPath(), integrity));
    ASSERT_FALSE(applied.empty());
    ASSERT_EQ(Call(undo).substr(0, 1), "1");

    for (long n = 1; n < 20000; ++n) {
      SCOPED_TRACE("fault at operation " + std::to_string(n));
      auto start = RowCounts(DbPath(), integrity);
      g_hit = false;
      g_countdown = n;
      g_armed = true;
      std::string reply = Call(change);
      g_armed = false;
      auto delta = Delta(start, RowCounts(DbPath(), integrity));
      ASSERT_EQ(integrity, "ok");
      bool isApplied = delta == applied;
      ASSERT_TRUE(isApplied || delta.empty()) << "half applied; reply " << reply;
      if (reply.substr(0, 1) == "1") {
        ASSERT_TRUE(isApplied) << "answered 1 but not stored";
      }
      // The server's connection still works afterwards.
      ASSERT_EQ(Call("nqsGetNUsers").substr(0, 1), "1") << "the store is stuck";
      if (isApplied) {
        ASSERT_EQ(Call(undo).substr(0, 1), "1");
      }
      if (!g_hit) {
        EXPECT_EQ(reply.substr(0, 1), "1");
        // Ran without meeting the fault: every step has been tried.
        EXPECT_GT(n, 1) << "the change met no fault at all";
        std::printf("%s: %ld fault points\n", change.c_str(), n - 1);
        return;
      }
    }
    FAIL() << "the change never ran clear of the fault";
  }

  std::unique_ptr<qorv::server::testing::TestServer> server_;
  int sv_[2] = {-1, -1};
  std::unique_ptr<qorv::server::Connection> connection_;
  std::unique_ptr<qorv::server::Session> session_;
};

const char kAddUser[] = "nqsAddNewUser~~fault~~pw~~~~text~~0~~0~~0~~0~~0~~My Organization~~0";
const char kDeleteUser[] = "nqsDeleteUser~~fault";

struct ChangeCase {
  const char* name;
  Fault fault;
  const char* change;
  const char* undo;
  const char* setup;  // run once first ("" for none)
};

class StoreFaultCases : public StoreFaultTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(StoreFaultCases, ChangeIsAllOrNothing) {
  const ChangeCase& c = GetParam();
  if (c.setup[0] != '\0') {
    ASSERT_EQ(Call(c.setup).substr(0, 1), "1");
  }
  FailEveryStep(c.fault, c.change, c.undo);
}

const char kAddOrg[] = "nqsAddNewOrganization~~Sales~~My Organization";
const char kDeleteOrg[] = "nqsDeleteOrganization~~Sales";

INSTANTIATE_TEST_SUITE_P(
    Changes, StoreFaultCases,
    ::testing::Values(
        ChangeCase{"AddUserAllocations", Fault::kAllocation, kAddUser, kDeleteUser, ""},
        ChangeCase{"AddUserIo", Fault::kIo, kAddUser, kDeleteUser, ""},
        ChangeCase{"DeleteUserAllocations", Fault::kAllocation, kDeleteUser, kAddUser, kAddUser},
        ChangeCase{"DeleteUserIo", Fault::kIo, kDeleteUser, kAddUser, kAddUser},
        ChangeCase{"AddOrganizationAllocations", Fault::kAllocation, kAddOrg, kDeleteOrg, ""},
        ChangeCase{"AddOrganizationIo", Fault::kIo, kAddOrg, kDeleteOrg, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Creating the store (every family's schema steps) under the same faults: whatever step
// fails, opening the file again without faults must work and find it whole.
class StoreOpenFault : public ::testing::TestWithParam<Fault> {};

TEST_P(StoreOpenFault, ReopensCleanAfterAFailedCreation) {
  InstallFaults();
  qorv::testing::TempPrefix temp("qorv_server");
  // Creation makes thousands of allocations, each tried with two opens: every point up
  // to 100, then every 13th (QORV_FAULT_STRIDE=1 tries them all, in about 7 minutes).
  const char* strideText = std::getenv("QORV_FAULT_STRIDE");
  const long stride =
      strideText != nullptr && std::atol(strideText) > 0 ? std::atol(strideText) : 13;
  for (long n = 1; n < 100000; n += n < 100 ? 1 : stride) {
    SCOPED_TRACE("fault at operation " + std::to_string(n));
    std::string path = temp.path().string() + "/open" + std::to_string(n) + ".db";
    std::string error;
    g_kind = GetParam();
    g_hit = false;
    g_countdown = n;
    g_armed = true;
    std::unique_ptr<qorv::server::Store> store = qorv::server::Store::Open(path, error);
    g_armed = false;
    bool hit = g_hit;
    store.reset();
    std::unique_ptr<qorv::server::Store> again = qorv::server::Store::Open(path, error);
    ASSERT_NE(again, nullptr) << error;
    again.reset();
    std::string integrity;
    RowCounts(path, integrity);
    ASSERT_EQ(integrity, "ok");
    if (!hit) {
      EXPECT_GT(n, 1) << "creating the store met no fault at all";
      std::printf("store creation: ran clear at operation %ld\n", n);
      return;
    }
  }
  FAIL() << "creating the store never ran clear of the fault";
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreOpenFault, ::testing::Values(Fault::kAllocation, Fault::kIo),
                         [](const auto& info) {
                           return std::string(info.param == Fault::kAllocation ? "Allocations"
                                                                               : "Io");
                         });

}  // namespace
