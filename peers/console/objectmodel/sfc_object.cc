#include "peers/console/objectmodel/sfc_object.h"

#include <mutex>

namespace {

// Report workers run object-model calls on their own threads and the UI thread reads
// the text after joining them, so the text is process-wide behind a lock.
struct LastError {
  std::mutex lock;
  std::string text;
  std::string source;
};

LastError& Shared() {
  static LastError* error = new LastError;  // never destroyed: workers may outlive main
  return *error;
}

}  // namespace

std::string SFCObject::GetLastError() {
  std::lock_guard guard(Shared().lock);
  return Shared().text;
}

std::string SFCObject::GetLastErrorSource() {
  std::lock_guard guard(Shared().lock);
  return Shared().source;
}

void SFCObject::SetLastError(const std::string& text, const std::string& source) {
  std::lock_guard guard(Shared().lock);
  Shared().text = text;
  Shared().source = source;
}
