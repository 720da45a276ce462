/*
 * Turns an object-model result into a boolean. Nonzero passes, and zero shows
 * SFCObject::GetLastError in an error box with the dialog's caption.
 */
#include "peers/console/dialogs/connections/refusal.h"

#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_object.h"

namespace qorvdlgs {

bool Stored(int result, const std::string& caption) {
  if (result != 0) return true;
  OstrelMessageBox(SFCObject::GetLastError(), caption, MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace qorvdlgs
