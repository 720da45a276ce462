// Hands out the entries of a batched server list one by one: one remote call brings
// up to 200 entries, and the following calls read them from the same reply.
#pragma once

#include <functional>

#include "transport/nqrpc.h"

namespace serverstub {

class BatchIterator {
 public:
  explicit BatchIterator(const char* function) : function_(function) {}

  // Delivers the next entry through `readEntry` (which reads its fields from the
  // reply and returns false on a missing one). 1 when an entry was delivered; 0 at the
  // end of the walk (last-error text emptied) or on failure (last-error text set).
  int Next(ConnectDescr* cd, const std::function<bool()>& readEntry);

  // Forgets an unfinished walk: the next call sends a new request.
  void Reset() {
    remaining_ = 0;
    lastBatch_ = false;
  }

 private:
  const char* function_;
  int remaining_ = 0;
  bool lastBatch_ = false;
};

}  // namespace serverstub
