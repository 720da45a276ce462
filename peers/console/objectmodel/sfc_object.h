// Base of every object-model class: the process-wide last-error text that a caller
// shows after an operation returned 0.
#pragma once

#include <string>

#define SFC_EXPORT __attribute__((visibility("default")))

class SFC_EXPORT SFCObject {
 public:
  virtual ~SFCObject() = default;

  // The text of the most recent refusal of any object-model call (the server's own
  // text, or one of the object model's "IDS_..." texts). Safe from any thread.
  static std::string GetLastError();
  // Where that text was set ("SFCCollection::Add"); empty for the server's texts.
  static std::string GetLastErrorSource();
  // Records a refusal: `text` becomes GetLastError(), `source` GetLastErrorSource().
  static void SetLastError(const std::string& text, const std::string& source = "");
};
