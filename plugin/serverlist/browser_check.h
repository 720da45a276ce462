// The browser check before pages that need a current browser: the version the machine
// hive records for the system browser must be 6.0 or later.
#pragma once

#include <string>

// True when `version` ("5.50.4807", "11.0.9600") is 6.0 or later. The major number is
// compared as a number, so "11.0" is newer than "6.0".
bool BrowserVersionSupported(const std::string& version);

// False, after an error box saying that the browser is too old, when the recorded
// version is older than 6.0. True when it is not, or when no version is recorded.
bool CheckBrowser();

enum : int { kIdsBrowserTooOld = 20260 };
