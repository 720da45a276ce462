// The shared-applications folder: where the maker's shared components, the console
// among them, are installed.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// "C:\QN_APPSW", on the drive of "ProgramFilesDir" when that value can be read.
std::string DefaultSharedAppsFolder();

// Section "QN_APPS", key "PATH" of "qni.ini" in the Windows folder; the default above
// when it is not set.
std::string SharedAppsFolder();

// The root of the drive that holds `folder`, upper case: "D:\" for "d:\apps". A folder
// without a drive letter gives its first three characters, upper case.
std::string DriveRoot(std::string_view folder);

}  // namespace ostrel
