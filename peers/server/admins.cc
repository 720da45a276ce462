#include "peers/server/admins.h"

#include "peers/server/message_log.h"
#include "peers/server/password_hash.h"
#include "peers/server/store.h"

namespace qorv::server {

// Rows written before this column existed hold PBKDF2 hashes. The family sorts after
// "core", whose first step creates the table.
QORV_STORE_MIGRATION("core_admins", 1,
                     "ALTER TABLE admins ADD COLUMN algorithm TEXT NOT NULL "
                     "DEFAULT 'pbkdf2-sha256';");

namespace {

// Replaces the stored hash of `name` unless another login already did.
void Rehash(Store& store, std::string_view name, const StoredPassword& old,
            std::string_view password) {
  std::string hash = HashPassword(password);
  if (hash.empty()) return;  // kept as it is; the next login tries again
  try {
    Transaction tx(store);
    int changed = tx.Exec(
        "UPDATE admins SET algorithm = ?, hash = ?, salt = '', iterations = 0 "
        "WHERE name = ? AND algorithm = ? AND hash = ?",
        kArgon2idAlgorithm, hash, name, old.algorithm, old.hash);
    if (changed > 0) {
      AppendMessage(tx, MessageType::kInformation, "QorvServer",
                    "Password hash of administrator " + std::string(name) + " renewed");
    }
    tx.Commit();
  } catch (const StoreError&) {
    // The login stands; the old hash still verifies and is renewed next time.
  }
}

// What an unknown name is checked against: hashed as a new password is, matched by
// no password a client can send.
const StoredPassword& UnknownAdminRecord() {
  static const StoredPassword record = [] {
    StoredPassword r;
    r.algorithm = kArgon2idAlgorithm;
    r.hash = HashPassword("no administrator has this name");
    return r;
  }();
  return record;
}

}  // namespace

bool SetAdmin(Store& store, std::string_view name, std::string_view password, std::string& error,
              bool* replaced) {
  if (name.empty()) {
    error = "the administrator name is empty";
    return false;
  }
  std::string hash = HashPassword(password);
  if (hash.empty()) {
    error = "the password could not be hashed (out of memory)";
    return false;
  }
  try {
    Transaction tx(store);
    bool existed = false;
    {
      Statement existing = tx.Prepare("SELECT 1 FROM admins WHERE name = ?");
      existing.Bind(name);
      existed = existing.Step();
    }
    tx.Exec(
        "INSERT OR REPLACE INTO admins(name, salt, hash, iterations, algorithm) "
        "VALUES(?, '', ?, 0, ?)",
        name, hash, kArgon2idAlgorithm);
    AppendMessage(tx, MessageType::kInformation, "QorvServer",
                  existed ? "Password of administrator " + std::string(name) + " changed"
                          : "Administrator " + std::string(name) + " set");
    tx.Commit();
    if (replaced != nullptr) *replaced = existed;
  } catch (const StoreError& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool CheckAdmin(Store& store, std::string_view name, std::string_view password) {
  StoredPassword stored;
  bool known = false;
  {
    Transaction tx(store);
    Statement query =
        tx.Prepare("SELECT algorithm, hash, salt, iterations FROM admins WHERE name = ?");
    query.Bind(name);
    known = query.Step();
    if (known) {
      stored.algorithm = query.Text(0);
      stored.hash = query.Text(1);
      stored.salt = query.Text(2);
      stored.iterations = query.Int(3);
    }
  }
  // An unknown name costs the same hash as a known one, against a fixed record, so
  // the time of a refusal does not tell which administrator names exist.
  if (!known) {
    VerifyPassword(UnknownAdminRecord(), password);
    return false;
  }
  // Hashing outside the transaction: logins must not hold up the store.
  PasswordCheck check = VerifyPassword(stored, password);
  if (check == PasswordCheck::kRightRehash) Rehash(store, name, stored, password);
  return check != PasswordCheck::kWrong;
}

}  // namespace qorv::server
