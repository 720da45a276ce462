// A scratch folder for fuzz targets that read files: made once per process under
// $TMPDIR (or /tmp), set as QORV_PREFIX and TMPDIR so nothing touches $HOME, and
// removed when the process ends normally.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// The folder, without a trailing '/'. Created on first use.
const std::string& ScratchFolder();

// Writes `bytes` to <scratch>/<name> (replacing it) and returns the full path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

}  // namespace fuzz
