// An owning list of named object-model items reached by index, with the object
// model's refusals for a bad index and a blank or duplicate name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_object.h"

inline constexpr const char* kIdsBadIndex = "IDS_BADINDEX";
inline constexpr const char* kIdsBlankName = "IDS_BLANK_NAME";
inline constexpr const char* kIdsDuplicateName = "IDS_DUPLICATE_NAME";

// T has `GetName() const` giving its name as a std::string.
template <class T>
class SFCCollection : public SFCObject {
 public:
  int GetCount() const { return static_cast<int>(items_.size()); }

  // The item at `index` (still owned here); null, with "IDS_BADINDEX" from
  // "SFCCollection::GetItemAt", outside 0 to GetCount() - 1.
  T* GetItemAt(int index) const {
    if (index < 0 || index >= GetCount()) {
      SetLastError(kIdsBadIndex, "SFCCollection::GetItemAt");
      return nullptr;
    }
    return items_[static_cast<size_t>(index)].get();
  }

  // The item named exactly `name`, or null (no error text).
  T* Find(const std::string& name) const {
    for (const auto& item : items_) {
      if (item->GetName() == name) return item.get();
    }
    return nullptr;
  }

  // Appends `item` and takes it over: 1. A blank name ("IDS_BLANK_NAME") or a name
  // already in the list, compared exactly ("IDS_DUPLICATE_NAME"), is refused with 0,
  // from "SFCCollection::Add"; the caller then still owns `item`.
  int Add(T* item) {
    if (item == nullptr || item->GetName().find_first_not_of(" \t") == std::string::npos) {
      SetLastError(kIdsBlankName, "SFCCollection::Add");
      return 0;
    }
    if (Find(item->GetName()) != nullptr) {
      SetLastError(kIdsDuplicateName, "SFCCollection::Add");
      return 0;
    }
    items_.emplace_back(item);
    return 1;
  }

  // Removes and destroys every item.
  void Clear() { items_.clear(); }

 protected:
  std::vector<std::unique_ptr<T>> items_;
};
