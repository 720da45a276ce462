/*
 * Keeps the server function table in one function-local static map whose comparator also accepts
 * string_view keys, so lookups need no string copy. RegisterFunction fills it while static
 * registrars are built, and FindFunction and RegisteredFunctionNames only read it afterwards.
 */
#include "peers/server/dispatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace qorv::server {
namespace {

// Built during static initialisation, read-only afterwards: no lock needed.
std::map<std::string, FunctionEntry, std::less<>>& Table() {
  // A function-local static is built on first use, so a registrar in any translation unit finds
  // the map ready, whatever order static objects are initialised in.
  static std::map<std::string, FunctionEntry, std::less<>> table;
  return table;
}

}  // namespace

void RegisterFunction(std::string_view name, Handler handler, Access access) {
  auto [it, added] =
      Table().emplace(std::string(name), FunctionEntry{std::string(name), handler, access});
  if (!added) {
    std::fprintf(stderr, "QorvServer: server function %.*s registered twice\n",
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
}

const FunctionEntry* FindFunction(std::string_view name) {
  auto it = Table().find(name);
  // The pointer goes into a map node, which stays put because the table is no longer changed once
  // registration is over.
  return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::string> RegisteredFunctionNames() {
  std::vector<std::string> names;
  // A std::map walks its keys in byte order, so the names come out sorted with case counting: "Z"
  // comes before "a".
  for (const auto& [name, entry] : Table()) names.push_back(name);
  return names;
}

}  // namespace qorv::server
