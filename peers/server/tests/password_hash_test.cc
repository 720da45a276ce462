// Administrator passwords: Argon2id hashes, the PBKDF2 hashes of older servers, and a
// store written by an older server whose administrators log in and are rehashed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "peers/server/admins.h"
#include "peers/server/password_hash.h"
#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"
#include "tests/support/temp_prefix.h"

namespace qorv::server::testing {
namespace {

// Turns each byte into two lowercase hex digits, high half first, so derived keys can be compared
// with expected text; for example, byte 0x5a gives "5a". Reading through unsigned char keeps c >>
// 4 within 0..15 for bytes above 127.
std::string Hex(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

TEST(PasswordHash, Pbkdf2MatchesPublishedVectors) {
  struct Case {
    const char* password;
    const char* salt;
    uint32_t iterations;
    size_t length;
    const char* hex;
  };
  // RFC 7914, section 11.
  const Case kCases[] = {
      {"passwd", "salt", 1, 64,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000, 64,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  // Pbkdf2Sha256 takes password, salt, iteration count and output length in bytes. Each 64-byte
  // result becomes 128 hex characters.
  for (const Case& c : kCases) {
    EXPECT_EQ(Hex(Pbkdf2Sha256(c.password, c.salt, c.iterations, c.length)), c.hex)
        << c.password;
  }
}

// An Argon2id record has an empty salt and 0 iterations, yet it verifies, so the hash string alone
// carries what verification needs. The comparison is case sensitive, and an empty password is
// refused.
TEST(PasswordHash, Argon2idHashNamesItsAlgorithmAndVerifies) {
  std::string hash = HashPassword("Secret#1");
  ASSERT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_NE(HashPassword("Secret#1"), hash);  // a fresh salt each time
  StoredPassword stored{kArgon2idAlgorithm, hash, "", 0};
  EXPECT_EQ(VerifyPassword(stored, "Secret#1"), PasswordCheck::kRight);
  EXPECT_EQ(VerifyPassword(stored, "secret#1"), PasswordCheck::kWrong);
  EXPECT_EQ(VerifyPassword(stored, ""), PasswordCheck::kWrong);
}

// Each malformed record must yield kWrong for the very password the PBKDF2 hash was derived from,
// never a match. The malformed records are an empty or unparsable Argon2id hash, an empty PBKDF2
// hash, a zero or negative iteration count, and an unknown algorithm name.
TEST(PasswordHash, UnreadableStoredHashesNeverVerify) {
  std::string pbkdf2 = Pbkdf2Sha256("pw", "salt", 10, 32);
  const StoredPassword kCases[] = {
      {kArgon2idAlgorithm, "", "", 0},
      {kArgon2idAlgorithm, "$argon2id$v=19$garbage", "", 0},
      {kPbkdf2Sha256Algorithm, "", "salt", 10},
      {kPbkdf2Sha256Algorithm, pbkdf2, "salt", 0},
      {kPbkdf2Sha256Algorithm, pbkdf2, "salt", -5},
      {"md5", pbkdf2, "salt", 10},
  };
  for (const StoredPassword& stored : kCases) {
    EXPECT_EQ(VerifyPassword(stored, "pw"), PasswordCheck::kWrong)
        << stored.algorithm << " " << stored.iterations;
  }
  // With the iteration count it was made with, the same hash verifies. The result is kRightRehash
  // rather than kRight, marking the older kind for replacement.
  StoredPassword right{kPbkdf2Sha256Algorithm, pbkdf2, "salt", 10};
  EXPECT_EQ(VerifyPassword(right, "pw"), PasswordCheck::kRightRehash);
}

// The admins table as the store holds it.
struct AdminRow {
  std::string algorithm, hash;
};
// Returns an empty AdminRow when no administrator has this name, so a missing row reads as an
// empty algorithm.
AdminRow ReadAdmin(Store& store, const std::string& name) {
  Transaction tx(store);
  Statement query = tx.Prepare("SELECT algorithm, hash FROM admins WHERE name = ?");
  query.Bind(name);
  if (!query.Step()) return {};
  return {query.Text(0), query.Text(1)};
}

// Loads a SQL dump of an older store into QorvServer.db before any server opens the folder. It
// then checks that only a successful login rewrites an administrator's row to Argon2id, one
// administrator at a time.
TEST(PasswordHash, OldStoreLogsInAndIsRehashedAtTheNextLogin) {
  qorv::testing::TempPrefix temp("qorv_server");
  std::string data = temp.path().string() + "/data";
  std::filesystem::create_directories(data);
  {
    std::string dump = ReadFile(std::string(QORV_SOURCE_FIXTURES) + "/store_with_pbkdf2_admins.sql");
    ASSERT_FALSE(dump.empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data + "/QorvServer.db").c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // sqlite3_exec runs every statement of the dump. On failure it allocates message, which is
    // copied before sqlite3_free so it can be printed with the return code.
    int rc = sqlite3_exec(db, dump.c_str(), nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
  }
  ServerOptions options;
  options.data_dir = data;
  options.port = 0;
  options.bind_address = "127.0.0.1";
  std::string error;
  std::unique_ptr<Server> server = Server::Create(options, error);
  ASSERT_TRUE(server) << error;
  server->Start();

  // Opened by this server, the rows are still the old kind.
  EXPECT_EQ(ReadAdmin(server->store(), "admin").algorithm, kPbkdf2Sha256Algorithm);
  {
    TestClient refused(server->port());
    EXPECT_EQ(refused.Login("admin", "Secret#2"), "0~~Invalid user name or password");
  }
  // A refused login must leave the PBKDF2 row untouched.
  EXPECT_EQ(ReadAdmin(server->store(), "admin").algorithm, kPbkdf2Sha256Algorithm);

  {
    TestClient client(server->port());
    EXPECT_EQ(client.Login("admin", "Secret#1"), "1");
  }
  AdminRow renewed = ReadAdmin(server->store(), "admin");
  EXPECT_EQ(renewed.algorithm, kArgon2idAlgorithm);
  EXPECT_EQ(renewed.hash.rfind("$argon2id$", 0), 0u);
  // The other administrator has not logged in: untouched.
  EXPECT_EQ(ReadAdmin(server->store(), "Second").algorithm, kPbkdf2Sha256Algorithm);

  // The new hash serves the following logins, and only the right password.
  {
    TestClient again(server->port());
    EXPECT_EQ(again.Login("admin", "Secret#1"), "1");
    TestClient wrong(server->port());
    EXPECT_EQ(wrong.Login("admin", "Secret#2"), "0~~Invalid user name or password");
    TestClient second(server->port());
    EXPECT_EQ(second.Login("Second", "pw-two"), "1");
  }
  // The Argon2id hash stays identical after a further right login, so a renewed row is not hashed
  // again.
  EXPECT_EQ(ReadAdmin(server->store(), "admin").hash, renewed.hash);
  EXPECT_EQ(ReadAdmin(server->store(), "Second").algorithm, kArgon2idAlgorithm);
  server->Stop();
}

TEST(PasswordHash, NewAdministratorsAreStoredAsArgon2id) {
  TestServer server;  // sets "admin" / "secret"
  AdminRow row = ReadAdmin(server.server().store(), "admin");
  EXPECT_EQ(row.algorithm, kArgon2idAlgorithm);
  EXPECT_EQ(row.hash.rfind("$argon2id$", 0), 0u);
  TestClient client(server.port());
  EXPECT_EQ(client.Login(), "1");
  EXPECT_EQ(ReadAdmin(server.server().store(), "admin").hash, row.hash);  // no rehash
}

}  // namespace
}  // namespace qorv::server::testing
