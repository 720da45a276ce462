/*
 * Helpers that handlers call inside the caller's Transaction: id lookups by name, settings with a
 * fallback, configuration name and path forms, the source text for the message log, and the
 * current time as a DOS date-time.
 */
#include "peers/server/directory.h"

#include <ctime>

#include "peers/server/client_paths.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server {

std::optional<int64_t> FindOrganization(Transaction& tx, std::string_view name) {
  Statement query = tx.Prepare("SELECT id FROM organizations WHERE name = ?");
  query.Bind(name);
  if (!query.Step()) return std::nullopt;
  return query.Int(0);
}

std::optional<int64_t> FindUser(Transaction& tx, std::string_view name) {
  Statement query = tx.Prepare("SELECT id FROM users WHERE name = ?");
  query.Bind(name);
  if (!query.Step()) return std::nullopt;
  return query.Int(0);
}

std::string OrganizationName(Transaction& tx, int64_t id) {
  Statement query = tx.Prepare("SELECT name FROM organizations WHERE id = ?");
  query.Bind(id);
  return query.Step() ? query.Text(0) : std::string();
}

// "C:\cfg\Sales.cfg" gives "Sales"; a name without a separator is returned whole, so "Sales.cfg"
// stays "Sales.cfg".
std::string ConfigurationName(std::string_view given) {
  size_t slash = given.find_last_of("\\/");
  if (slash == std::string_view::npos) return std::string(given);
  std::string_view base = given.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  return std::string(base);
}

std::string ConfigurationWirePath(const Server& server, std::string_view name) {
  return WirePath(server.data_dir() + "/Configs/" + std::string(name) + ".cfg");
}

bool ConfigurationExists(Transaction& tx, std::string_view name) {
  Statement query = tx.Prepare("SELECT 1 FROM configurations WHERE name = ?");
  query.Bind(name);
  return query.Step();
}

std::string DefaultConfiguration(Transaction& tx) {
  return GetSetting(tx, "DefaultConfig", "Default");
}

// A missing key gives `fallback`. The key matches regardless of case because the settings column
// is NOCASE.
std::string GetSetting(Transaction& tx, std::string_view key, std::string_view fallback) {
  Statement query = tx.Prepare("SELECT value FROM settings WHERE key = ?");
  query.Bind(key);
  return query.Step() ? query.Text(0) : std::string(fallback);
}

// An upsert: a new key is inserted, and an existing one has its value replaced.
void SetSetting(Transaction& tx, std::string_view key, std::string_view value) {
  tx.Exec(
      "INSERT INTO settings(key, value) VALUES(?, ?) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      key, value);
}

std::string ChangeSource(const Session& session) {
  if (session.logged_in()) return "admin " + session.admin();
  // A session that has not logged in is named by its peer address.
  return "loopback " + session.peer_address();
}

uint32_t CurrentDosDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Packs years since 1980 (7 bits, so it wraps after 127) at bit 25, then month, day, hour,
  // minute and seconds/2. Traced: 14:37:09 gives 14<<11, 37<<5 and 9/2 = 4.
  uint32_t year = static_cast<uint32_t>(t.tm_year + 1900 - 1980) & 0x7f;
  return (year << 25) | (static_cast<uint32_t>(t.tm_mon + 1) << 21) |
         (static_cast<uint32_t>(t.tm_mday) << 16) | (static_cast<uint32_t>(t.tm_hour) << 11) |
         (static_cast<uint32_t>(t.tm_min) << 5) | (static_cast<uint32_t>(t.tm_sec / 2));
}

}  // namespace qorv::server
