// The module-wide cache of the server's special-folder names (include and exclude),
// filled on first use and kept until nqcStopClient.
#pragma once

namespace clientstub {

// Forgets the cached names without freeing them (nqcStartClient).
void ForgetSpecialFolders();
// Frees the cached names and empties both lists (nqcStopClient).
void FreeSpecialFolders();

}  // namespace clientstub
