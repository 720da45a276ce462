/*
 * Library build's policy: skip quiet events, drop duplicates, serialise every delivery.
 */
#include "transport/notifier_policy.h"

namespace nqrpc {
const NotifierPolicy kNotifierPolicy = {true, true, true};
}  // namespace nqrpc
