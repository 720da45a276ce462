/*
 * Turns DOS timestamps into local time and tests each user's last backup against an age in days.
 * It also keeps the newest warnings and errors of a log in a fixed-size ring, returned newest
 * first.
 */
#include "plugin/fleet/fleet_health.h"

std::time_t DosTimeToTime(unsigned long dosTime) {
  if (dosTime == 0) return -1;
  std::tm parts{};
  // Bits 25 to 31 count years from 1980, so 80 is added to give tm's years from 1900. The month is
  // 1-based and seconds are stored in two-second units.
  parts.tm_year = static_cast<int>((dosTime >> 25) & 0x7F) + 80;
  parts.tm_mon = static_cast<int>((dosTime >> 21) & 0x0F) - 1;
  parts.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
  parts.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
  parts.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
  parts.tm_sec = static_cast<int>(dosTime & 0x1F) * 2;
  parts.tm_isdst = -1;
  // Rejects month 0 or above 12 and day 0, which mktime would otherwise roll into a neighbouring
  // month.
  if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday == 0) return -1;
  return std::mktime(&parts);
}

bool BackupOlderThan(const FleetUser& user, int days, std::time_t now) {
  std::time_t last = DosTimeToTime(user.lastBackup);
  if (last < 0) return true;  // never backed up: the oldest of all
  // The product is computed in time_t. Seven days is 604800 seconds, and a backup exactly that old
  // does not count as older.
  return now - last > static_cast<std::time_t>(days) * 24 * 60 * 60;
}

std::vector<const FleetUser*> UsersOlderThan(const FleetServerHealth& health, int days, std::time_t now) {
  std::vector<const FleetUser*> out;
  for (const FleetUser& user : health.users) {
    if (BackupOlderThan(user, days, now)) out.push_back(&user);
  }
  return out;
}

void CNewestProblems::Add(FleetMessage message) {
  // Limit 0 keeps nothing and also prevents a modulo by zero below.
  if (message.type == 0 || limit_ == 0) return;
  if (ring_.size() < limit_) {
    ring_.push_back(std::move(message));
    return;
  }
  // Once full, the oldest entry sits at next_ and is overwritten.
  ring_[next_] = std::move(message);
  next_ = (next_ + 1) % limit_;
}

std::vector<FleetMessage> CNewestProblems::Newest() const {
  std::vector<FleetMessage> out;
  // The newest sits just before next_ once the ring is full, at the end before.
  for (size_t i = 0; i < ring_.size(); ++i) {
    // Limit 3 after adds 1 to 5 holds [4, 5, 3] with next_ 2. The index visits 1, 0, 2, giving 5,
    // 4, 3.
    size_t back = (next_ + ring_.size() - 1 - i) % ring_.size();
    out.push_back(ring_[back]);
  }
  return out;
}
