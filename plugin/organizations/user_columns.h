// What the organization node's list shows of a user: eleven columns and an icon.
#pragma once

#include <string>
#include <vector>

class SFCUser;

namespace qorvplugin {

struct ListColumn {
  int id;
  int width;
  int captionText;  // an OrgTextId
};

// Columns 1 to 11: name, locked, protected, last backup, storage, configuration,
// last login, data path, last client computer, deployment state, client version.
const std::vector<ListColumn>& UserListColumns();

// The text of column `column` (1 to 11) of `user`; "" for another column.
std::string UserColumnText(SFCUser& user, int column);

// A storage size given in kilobytes as a number and a unit: KB below 10 MB, MB below
// 10 GB, GB above (whole numbers, rounded down).
std::string FormatStorage(unsigned long kilobytes);

// The icon file of a user row: "user_moved.ico" for a user moved to another server,
// "Lockup.ico" for a locked one (not active), else "Unit_user.ico".
const char* UserIconFile(SFCUser& user);

}  // namespace qorvplugin
