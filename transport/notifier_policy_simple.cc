#include "transport/notifier_policy.h"

namespace nqrpc {
// Every line is delivered, one after another, still 2000 ms apart.
const NotifierPolicy kNotifierPolicy = {false, false, false};
}  // namespace nqrpc
