// The table of server functions. Each family lives in its own file under functions/
// and registers its functions by name with QORV_SERVER_FUNCTION; nothing central
// lists them. Registration happens during static initialisation; a name registered
// twice stops the program at start with a message naming it.
//
//   QORV_SERVER_FUNCTION("nqsGetNUsers", kLoggedIn) {
//     if (!args.Has(0)) return Fail(args.CountError(0));
//     ...
//     return Ok(total, active, protectedCount);
//   }
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "peers/server/args.h"
#include "peers/server/reply.h"

namespace qorv::server {

class Session;

// Who may call a function.
enum class Access {
  kAnyone,              // before login too (the version query, the login itself)
  kLoggedIn,            // after a successful login (nearly everything)
  kLoopbackOrLoggedIn,  // logged in, or without login from a loopback peer whose socket
                        // belongs to the server's own OS user or root
};

using Handler = Reply (*)(Session& session, const Args& args);

struct FunctionEntry {
  std::string name;
  Handler handler = nullptr;
  Access access = Access::kLoggedIn;
};

// Adds a function to the table. Aborts (message on stderr) on a duplicate name.
// Call only during static initialisation (the macro does).
void RegisterFunction(std::string_view name, Handler handler, Access access);

// The entry for `name` (compared exactly, with case), or null.
const FunctionEntry* FindFunction(std::string_view name);

// Every registered name, sorted (for tests and the README's list).
std::vector<std::string> RegisteredFunctionNames();

struct FunctionRegistrar {
  FunctionRegistrar(std::string_view name, Handler handler, Access access) {
    RegisterFunction(name, handler, access);
  }
};

#define QORV_SERVER_CONCAT_INNER(a, b) a##b
#define QORV_SERVER_CONCAT(a, b) QORV_SERVER_CONCAT_INNER(a, b)

// Defines and registers a handler; the body sees `session` and `args`.
#define QORV_SERVER_FUNCTION(name, access)                                                     \
  static ::qorv::server::Reply QORV_SERVER_CONCAT(QorvServerFn_, __LINE__)(                    \
      ::qorv::server::Session & session, const ::qorv::server::Args& args);                    \
  static const ::qorv::server::FunctionRegistrar QORV_SERVER_CONCAT(QorvServerReg_, __LINE__)( \
      name, &QORV_SERVER_CONCAT(QorvServerFn_, __LINE__), ::qorv::server::Access::access);     \
  static ::qorv::server::Reply QORV_SERVER_CONCAT(QorvServerFn_, __LINE__)(                    \
      [[maybe_unused]] ::qorv::server::Session & session,                                      \
      [[maybe_unused]] const ::qorv::server::Args& args)

}  // namespace qorv::server
