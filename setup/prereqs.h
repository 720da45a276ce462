// The console's prerequisites: an operating system it runs on and a browser newer than
// version 4 (its pages are drawn by the browser control).
#pragma once

namespace ostrel {

constexpr int kBrowserTooOld = 257;
constexpr int kSystemNotSupported = 258;

// 258 on an NT-family system of major version 3; else 0 when the leading number of the
// browser's "Version" is above 4, and 257 when it is 4 or less or cannot be read.
int CheckPrerequisites();

}  // namespace ostrel
