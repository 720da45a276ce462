/*
 * Checks that SFCCollection refuses out-of-range indexes, blank or all-space names and duplicate
 * names, setting the last-error text and source for each refusal. It also checks that names are
 * compared case-sensitively.
 */
#include "peers/console/objectmodel/sfc_collection.h"

#include <gtest/gtest.h>

namespace {

// A minimal element type that the collection reaches only through GetName.
struct Item {
  std::string name;
  std::string GetName() const { return name; }
};

TEST(SFCCollectionTest, RefusesBadIndexBlankAndDuplicateNamesWithTheirTexts) {
  SFCCollection<Item> items;
  // Add returns 1 when it takes the item and 0 when it refuses it. With one item, 0 is the only
  // valid index, so -1 and 1 below both fail.
  ASSERT_EQ(items.Add(new Item{"Sales"}), 1);

  struct Case {
    const char* name;  // null: read an index instead
    int index;
    const char* text;
    const char* source;
  };
  const Case kCases[] = {
      {nullptr, -1, "IDS_BADINDEX", "SFCCollection::GetItemAt"},
      {nullptr, 1, "IDS_BADINDEX", "SFCCollection::GetItemAt"},
      {"", 0, "IDS_BLANK_NAME", "SFCCollection::Add"},
      {"  ", 0, "IDS_BLANK_NAME", "SFCCollection::Add"},
      {"Sales", 0, "IDS_DUPLICATE_NAME", "SFCCollection::Add"},
  };
  for (const Case& c : kCases) {
    // Cleared first, so each expected text comes from this case's call and not from an earlier
    // one.
    SFCObject::SetLastError("");
    if (c.name == nullptr) {
      EXPECT_EQ(items.GetItemAt(c.index), nullptr) << c.index;
    } else {
      // A stack object is passed because the test relies on Add keeping nothing it refuses.
      Item refused{c.name};
      EXPECT_EQ(items.Add(&refused), 0) << c.name;
    }
    EXPECT_EQ(SFCObject::GetLastError(), c.text);
    EXPECT_EQ(SFCObject::GetLastErrorSource(), c.source);
  }
  // Names differing only in case are different names here.
  EXPECT_EQ(items.Add(new Item{"sales"}), 1);
  // Count 2 with "sales" at index 1 shows that the refused adds changed nothing and that the new
  // item went after "Sales".
  ASSERT_EQ(items.GetCount(), 2);
  EXPECT_EQ(items.GetItemAt(1)->GetName(), "sales");
}

}  // namespace
