// Names and address ranges as the discovery program reads them.
#include "peers/console/discovery/targets.h"

#include <gtest/gtest.h>

namespace discovery {
namespace {

// Drops the ports so each case can compare host lists directly.
std::vector<std::string> Hosts(const std::vector<ProbeTarget>& targets) {
  std::vector<std::string> hosts;
  for (const ProbeTarget& t : targets) hosts.push_back(t.host);
  return hosts;
}

TEST(Targets, RangesExpandInOrderAndRefuseWhatIsNotARange) {
  struct Case {
    const char* range;
    std::vector<std::string> hosts;  // empty: refused
  };
  // Each case needs the return value, the hosts and the presence of `error` to agree. Refused
  // cases expect an empty list, so a failed call must add no targets.
  const Case cases[] = {
      {"10.0.0.7", {"10.0.0.7"}},
      {"10.0.0.254-10.0.1.1", {"10.0.0.254", "10.0.0.255", "10.0.1.0", "10.0.1.1"}},
      {"127.0.0.1-3", {"127.0.0.1", "127.0.0.2", "127.0.0.3"}},
      {"192.168.4.9/30", {"192.168.4.9", "192.168.4.10"}},  // network .8 and broadcast .11 out
      {"192.168.4.9/31", {"192.168.4.8", "192.168.4.9"}},
      {"192.168.4.9/32", {"192.168.4.9"}},
      {"10.0.0.5-4", {}},
      {"10.0.0.5-10.0.0.1", {}},
      {"10.0.0.0/16", {}},  // 65534 addresses: more than a range may hold
      {"10.0.0.300", {}},
      {"10.0.0.1-x", {}},
      {"10.0.0.1/33", {}},
      {"backup1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    std::vector<ProbeTarget> targets;
    std::string error;
    EXPECT_EQ(ExpandRange(c.range, 1900, targets, error), !c.hosts.empty());
    EXPECT_EQ(Hosts(targets), c.hosts);
    EXPECT_EQ(error.empty(), !c.hosts.empty()) << error;
    for (const ProbeTarget& t : targets) EXPECT_EQ(t.port, 1900);
  }
  std::vector<ProbeTarget> targets;
  std::string error;
  // A /20 block holds exactly kMaxRangeSize addresses. Without its network and broadcast addresses
  // it yields 4094, which shows the limit is checked after that trim.
  EXPECT_TRUE(ExpandRange("10.0.0.0/20", 1900, targets, error));
  EXPECT_EQ(targets.size(), kMaxRangeSize - 2);
}

TEST(Targets, NamesTakeAnOptionalPort) {
  ProbeTarget target;
  std::string error;
  ASSERT_TRUE(ParseNameTarget("backup1", 1900, target, error));
  EXPECT_EQ(target.host, "backup1");
  EXPECT_EQ(target.port, 1900);
  ASSERT_TRUE(ParseNameTarget("backup2.example.org:2001", 1900, target, error));
  EXPECT_EQ(target.host, "backup2.example.org");
  EXPECT_EQ(target.port, 2001);
  // An empty host, an empty port, port 0, a port above 65535 and a non-digit port are each
  // refused.
  for (const char* bad : {":1900", "host:", "host:0", "host:65536", "host:19x"}) {
    EXPECT_FALSE(ParseNameTarget(bad, 1900, target, error)) << bad;
  }
  // Runs of separators give no empty items, and leading and trailing blanks are dropped.
  EXPECT_EQ(SplitList(" a,b;; c\td \n"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
}  // namespace discovery
