// The organization tree and the users, read and checked inside a Transaction.
// Names compare without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorv::server {

class Transaction;

inline constexpr int64_t kRootOrganizationId = 1;

// The organization's id, or nullopt.
std::optional<int64_t> FindOrganization(Transaction& tx, std::string_view name);
// The user's row id, or nullopt.
std::optional<int64_t> FindUser(Transaction& tx, std::string_view name);
std::string OrganizationName(Transaction& tx, int64_t id);

// A configuration name as the clients may give it: a bare name ("Default") or the
// server's path of its file ("\srv\Configs\Default.cfg"); the bare name either way.
std::string ConfigurationName(std::string_view given);
// The server's path of a configuration's file as clients are shown it
// ("\srv\data\Configs\Default.cfg"); ConfigurationName turns it back.
class Server;
std::string ConfigurationWirePath(const Server& server, std::string_view name);
bool ConfigurationExists(Transaction& tx, std::string_view name);
std::string DefaultConfiguration(Transaction& tx);

// A value of the settings table, or `fallback`.
std::string GetSetting(Transaction& tx, std::string_view key, std::string_view fallback);
void SetSetting(Transaction& tx, std::string_view key, std::string_view value);

// Who made a change, for the message log: "admin NAME" or "loopback ADDRESS".
class Session;
std::string ChangeSource(const Session& session);

// The current local date and time, DOS-packed.
uint32_t CurrentDosDateTime();

}  // namespace qorv::server
