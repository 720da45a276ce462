// The file of a loaded module, named by a module handle: a handle from dlopen, any
// address inside the module (a function or variable of it), or nullptr for the
// program itself.
#pragma once

#include <string>

namespace nqtrace {

// True, with the module's file in `path`, when `handle` names a loaded module.
// A pointer that is neither a dlopen handle nor inside a module is never dereferenced.
bool ModulePath(const void* handle, std::string& path);

}  // namespace nqtrace
