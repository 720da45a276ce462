// Administrator accounts: names with passwords kept as Argon2id hashes (see
// password_hash.h). A login checks the unscrambled password against them.
#pragma once

#include <string>
#include <string_view>

namespace qorv::server {

class Store;

// Adds the account or replaces its password; `replaced` (when given) tells which.
// False with `error` set on failure.
bool SetAdmin(Store& store, std::string_view name, std::string_view password, std::string& error,
              bool* replaced = nullptr);

// True when `name` is an account and `password` its password. A right password whose
// hash is of an older kind (or weaker costs) is hashed again and stored.
bool CheckAdmin(Store& store, std::string_view name, std::string_view password);

}  // namespace qorv::server
