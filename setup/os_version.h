// The operating system the library believes it runs on, as the console installer and
// the prerequisite check see it: the Windows family (NT or not) and major version.
// This port runs as a modern NT-family system ("NT 10"); the environment variable
// QORV_WINDOWS_VERSION ("NT 3.51", "9x 4.10") stands for another system, for tests and
// for installations that must answer as an older one. It is read at each call.
#pragma once

namespace ostrel {

struct OsVersion {
  bool ntFamily = true;
  int major = 10;
};

OsVersion CurrentOsVersion();

}  // namespace ostrel
