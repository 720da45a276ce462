/*
 * Next asks the server for up to 200 entries whenever the current batch is used up, then hands out
 * one entry per call through readEntry. A negative count in the reply marks the last batch; once
 * it is used up, the next call returns 0, clears the last-error text and leaves the iterator ready
 * for a new request.
 */
#include "serverstub/batch_iterator.h"

#include "serverstub/reply.h"

namespace serverstub {
namespace {

constexpr int kBatchSize = 200;

}  // namespace

int BatchIterator::Next(ConnectDescr* cd, const std::function<bool()>& readEntry) {
  if (remaining_ == 0) {
    if (lastBatch_) {
      lastBatch_ = false;
      LastError().Clear();
      return 0;
    }
    int count = 0;
    Reply reply(cd, nqrCall(cd, function_, "%d", kBatchSize) != 0);
    if (!reply.Int(&count).ok()) return Finish(cd, false);
    // For example a reply of -37 gives 37 entries and marks the last batch; the call after the
    // 37th entry returns 0.
    if (count < 0) {
      lastBatch_ = true;
      count = -count;
    }
    remaining_ = count;
  }
  int current = remaining_;
  remaining_ = current - 1;
  // A count of 0 ends the walk at once; remaining_ would be -1 here and is set back to 0.
  if (current <= 0) {
    remaining_ = 0;
    lastBatch_ = false;
    LastError().Clear();
    return 0;
  }
  return Finish(cd, readEntry());
}

}  // namespace serverstub
