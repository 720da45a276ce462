/*
 * Turns a user's fields into the texts and icon of one list row. UserListColumns builds its column
 * table once, on the first call. UserColumnText picks one getter per column id and formats flags,
 * storage and deployment state through the organization texts.
 */
#include "plugin/organizations/user_columns.h"

#include "peers/console/objectmodel/sfc_org_node.h"
#include "plugin/organizations/org_texts.h"

namespace qorvplugin {
namespace {

// Only 1 reads as yes; any other value reads as no.
std::string FlagText(int flag) { return OrgText(flag == 1 ? kTextYes : kTextNo); }

std::string DeploymentText(unsigned long state) {
  // States 0 to 2 have texts at consecutive ids from kTextDeploymentNone, so state 2 reads
  // kTextDeploymentNone + 2.
  if (state <= 2) return OrgText(kTextDeploymentNone + static_cast<int>(state));
  // The resource text is not used as a format: only its "%lu" is replaced.
  std::string text = OrgText(kTextDeploymentOther);
  size_t at = text.find("%lu");
  // A text without "%lu" gets the number after a space, so state 7 gives the text plus " 7".
  if (at == std::string::npos) return text + " " + std::to_string(state);
  return text.replace(at, 3, std::to_string(state));
}

}  // namespace

const std::vector<ListColumn>& UserListColumns() {
  static const std::vector<ListColumn> columns = {
      {1, 60, kTextColumnName},          {2, 10, kTextColumnLocked},
      {3, 10, kTextColumnProtected},     {4, 50, kTextColumnLastBackup},
      {5, 50, kTextColumnStorage},       {6, 50, kTextColumnConfiguration},
      {7, 50, kTextColumnLastLogin},     {8, 50, kTextColumnDataPath},
      {9, 50, kTextColumnLastHost},      {10, 50, kTextColumnDeployment},
      {11, 50, kTextColumnVersion},
  };
  return columns;
}

std::string FormatStorage(unsigned long kilobytes) {
  // 10240 is the threshold both in KB and in MB.
  constexpr unsigned long kLimit = 10 * 1024;
  if (kilobytes < kLimit) return std::to_string(kilobytes) + " " + OrgText(kTextUnitKB);
  // 20480 KB gives 20 MB; 15728640 KB gives 15360 MB, which is over the limit, so 15 GB.
  unsigned long megabytes = kilobytes / 1024;
  if (megabytes < kLimit) return std::to_string(megabytes) + " " + OrgText(kTextUnitMB);
  return std::to_string(megabytes / 1024) + " " + OrgText(kTextUnitGB);
}

std::string UserColumnText(SFCUser& user, int column) {
  switch (column) {
    case 1: return user.GetName();
    // Bit 0 of the status is the locked flag and bit 1 the protected flag.
    case 2: return FlagText(user.GetStatus() & 1);
    case 3: return FlagText((user.GetStatus() >> 1) & 1);
    case 4: return user.GetLastBackupDate();
    case 5: return FormatStorage(user.GetStorageSize());
    case 6: return user.GetConfig();
    case 7: return user.GetLastLoginDate();
    case 8: return user.GetDataPath();
    case 9: return user.GetLastHost();
    case 10: return DeploymentText(user.GetDeploymentStat());
    case 11: return user.GetVersion();
    default: return "";
  }
}

const char* UserIconFile(SFCUser& user) {
  // Moved is checked first, so a moved user that is also locked shows the moved icon.
  if (user.GetMoved() == 1) return "user_moved.ico";
  if ((user.GetStatus() & 1) == 1) return "Lockup.ico";
  return "Unit_user.ico";
}

}  // namespace qorvplugin
