// Restricted administrators: they log on with result 2 and a notice, and may do
// everything but change the server's own configuration.
#pragma once

#include <string>
#include <string_view>

namespace qorv::server {

class Session;
class Store;

// The notice that follows login result 2.
inline constexpr const char* kRestrictedNotice =
    "You are logged on as a restricted administrator: the server's configuration cannot be "
    "changed with this account";

// Marks account `name` restricted (or not). False with `error` set on failure.
bool SetAdminRestricted(Store& store, std::string_view name, bool restricted, std::string& error);
// True when account `name` is restricted.
bool IsAdminRestricted(Store& store, std::string_view name);

// Remembers for the session that its administrator is restricted.
void MarkRestrictedSession(Session& session, bool restricted);
// The refusal text when the session's administrator may not call `function`, else "".
std::string RestrictedRefusal(Session& session, std::string_view function);

}  // namespace qorv::server
