// What the root page's fleet health shows of one listed server, and the pure logic
// behind its figures: the age of a user's last backup, the users behind an "older
// than" figure, the newest warnings and errors of a message log. No host, no server.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// A warning or error of a server's message log.
struct FleetMessage {
  int type = 0;  // 1 warning, any other but 0 an error (0, information, is not kept)
  std::string when, source, text;
};

// A user of a server as the fleet page needs it: where it sits and its last backup.
struct FleetUser {
  std::string name;
  std::vector<std::string> organizations;  // below the root organization, outermost first
  unsigned long lastBackup = 0;            // DOS date and time; 0 when never backed up
};

// One server's answer to the background query.
struct FleetServerHealth {
  std::string name;
  unsigned port = 0;
  bool answered = false;   // the query has ended (until then the row says "checking")
  bool reachable = false;  // the server answered a connection
  bool queried = false;    // the query logged on, so the figures below are read
  std::string version;     // from the connection, no logon needed
  std::string error;       // why the figures are missing (connection or logon)
  std::vector<FleetUser> users;
  std::string diskUsed, diskFree;     // as the server gives them ("12345 MB")
  std::vector<FleetMessage> messages; // newest first, at most kFleetMessages
};

// The "older than" figures, in days.
inline constexpr int kFleetAges[] = {1, 7, 30};
// Warnings and errors kept per server.
inline constexpr size_t kFleetMessages = 3;

// Local time of a DOS date and time; -1 for 0 or an impossible date.
std::time_t DosTimeToTime(unsigned long dosTime);
// True when `user`'s last backup is more than `days` days before `now`; a user never
// backed up counts as older than any age.
bool BackupOlderThan(const FleetUser& user, int days, std::time_t now);
// The users of `health` whose last backup is older than `days` days, in their order.
std::vector<const FleetUser*> UsersOlderThan(const FleetServerHealth& health, int days, std::time_t now);

// Collects the newest `limit` warnings and errors of a log walked oldest first.
class CNewestProblems {
 public:
  explicit CNewestProblems(size_t limit) : limit_(limit) {}
  // Information entries (type 0) are passed over.
  void Add(FleetMessage message);
  // The kept entries, newest first.
  std::vector<FleetMessage> Newest() const;

 private:
  size_t limit_;
  std::vector<FleetMessage> ring_;  // in arrival order, the oldest dropped first
  size_t next_ = 0;
};
