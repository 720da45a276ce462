// The names of the notification stream's events and their numbers, in one table for
// the transport (which turns names into numbers) and the console (which shows the name
// of an event it received). Header only: no export of the transport's.
#pragma once

namespace nqr {

struct EventName {
  const char* name;
  int code;
};
constexpr EventName kEventNames[] = {
    {"organizationchanged", 0},
    {"user_modified", 1},
    {"clientconfigchanged", 2},
    {"newconnection", 3},
    {"newactivity", 4},
    {"new_messagelog_entry", 5},
    {"server_reg_error", 6},
    {"client_unrecoverable_error", 7},
    {"pw_cleared", 8},
    {"user_name_change", 9},
    {"protected_mode", 10},
    {"unprotected_mode", 11},
    {"user_active", 12},
    {"user_inactive", 13},
    {"user_exists", 14},
    {"user_badpw", 15},
    {"user_badid", 16},
    {"invalid_user", 17},
    {"InvalidSocket", 19},
    {"serverconfigchanged", 21},
    {"user_deleted", 22},
    {"user_created", 23},
    {"organization_deleted", 24},
    {"organization_created", 25},
};

// The name of event number `code`; nullptr for a number that no name has (18, 20).
constexpr const char* EventNameOf(int code) {
  for (const EventName& entry : kEventNames) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

}  // namespace nqr
