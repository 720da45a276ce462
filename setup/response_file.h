// The response file that drives the console installer: which sections it holds for an
// installation, an upgrade beside other plug-ins, or a copy of the installation image.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

enum class ResponseKind {
  kInstall = 0,    // no plug-in registered yet: files always replaced
  kUpgrade = 1,    // other plug-ins registered: existing files kept
  kCopyImage = 2,  // copy the installation image to a destination folder
};

// The file's text. `folder` is the shared-applications folder (kinds 0 and 1) or the
// destination (kind 2); `ntFamily` chooses the system digit 1 (NT family) or 2.
std::string ResponseText(ResponseKind kind, std::string_view folder, bool ntFamily);

// The file's path: the temporary folder and the name that temporary-file naming gives
// for the fixed unique number 6617 ("OST19D9.TMP"), the same every time.
std::string ResponseFilePath();

// Writes the response file fresh. Kinds 0 and 1 name the shared-applications folder and
// create it when missing; kind 2 names `destination`. Returns the file's path, "" when
// it cannot be written.
std::string WriteResponseFile(ResponseKind kind, std::string_view destination = "");

}  // namespace ostrel
