#include "peers/server/admins.h"

#include <fstream>
#include <random>

#include "peers/server/message_log.h"
#include "peers/server/sha256.h"
#include "peers/server/store.h"

namespace qorv::server {
namespace {

constexpr uint32_t kIterations = 20000;
constexpr size_t kHashSize = 32;
constexpr char kDummySalt[] = "unknown-admin-00";

std::string RandomSalt() {
  std::string salt(16, '\0');
  std::ifstream random("/dev/urandom", std::ios::binary);
  if (!random.read(salt.data(), static_cast<std::streamsize>(salt.size()))) {
    std::random_device device;
    for (char& c : salt) c = static_cast<char>(device());
  }
  return salt;
}

}  // namespace

bool SetAdmin(Store& store, std::string_view name, std::string_view password, std::string& error,
              bool* replaced) {
  if (name.empty()) {
    error = "the administrator name is empty";
    return false;
  }
  std::string salt = RandomSalt();
  std::string hash = Pbkdf2Sha256(password, salt, kIterations, kHashSize);
  try {
    Transaction tx(store);
    bool existed = false;
    {
      Statement existing = tx.Prepare("SELECT 1 FROM admins WHERE name = ?");
      existing.Bind(name);
      existed = existing.Step();
    }
    tx.Exec("INSERT OR REPLACE INTO admins(name, salt, hash, iterations) VALUES(?, ?, ?, ?)", name,
            salt, hash, kIterations);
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
  std::string salt, hash;
  int64_t iterations = 0;
  bool known = false;
  {
    Transaction tx(store);
    Statement query = tx.Prepare("SELECT salt, hash, iterations FROM admins WHERE name = ?");
    query.Bind(name);
    known = query.Step();
    if (known) {
      salt = query.Text(0);
      hash = query.Text(1);
      iterations = query.Int(2);
    }
  }
  // An unknown name costs the same hash as a known one, against a fixed record, so
  // the time of a refusal does not tell which administrator names exist.
  if (!known) {
    salt = kDummySalt;
    hash = std::string(kHashSize, '\0');
    iterations = kIterations;
  }
  // Hashing outside the transaction: logins must not hold up the store.
  std::string computed =
      Pbkdf2Sha256(password, salt, static_cast<uint32_t>(iterations), hash.size());
  unsigned char difference = computed.size() == hash.size() ? 0 : 1;
  for (size_t i = 0; i < hash.size() && i < computed.size(); ++i) {
    difference |= static_cast<unsigned char>(computed[i] ^ hash[i]);
  }
  return known && difference == 0 && !hash.empty();
}

}  // namespace qorv::server
