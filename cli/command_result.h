// What running one command gives back: success, or the error text to print.
#pragma once

#include <string>

namespace cli {

// Printed when a command failed and the server said nothing about why.
inline constexpr char kNoReasonGiven[] = "The server refused the command without giving a reason";

struct CommandResult {
  bool ok = false;
  std::string errorText;

  static CommandResult Success() { return {true, ""}; }
  static CommandResult Failure(std::string text) { return {false, std::move(text)}; }
};

// Settings of a run that users cannot set; tests shorten the waits through them.
struct RunSettings {
  int aciPollIntervalMs = 3000;  // between two progress questions of ACI
  int discoveryPort = 1900;      // the port Discovery probes
};

}  // namespace cli
