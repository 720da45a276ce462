// What the notifier does with a batch of event lines. The library has the full policy
// (notifier_policy_full.cc); the command-line program's copy the simple one
// (notifier_policy_simple.cc). CMake picks one file per build.
#pragma once

namespace nqrpc {

struct NotifierPolicy {
  bool skipQuietEvents;      // drop "newactivity" and "newconnection"
  bool dropDuplicates;       // deliver each distinct line of a batch once
  bool serialiseDeliveries;  // one delivery at a time in the process (busy flag)
};

extern const NotifierPolicy kNotifierPolicy;

}  // namespace nqrpc
