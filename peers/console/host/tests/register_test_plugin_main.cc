// ostrel_register_test_plugin: registers the test plug-in ("Test Plugin", ENU) in the
// registry of $QORV_PREFIX, as the browser tests and manual runs need it.
#include <cstdio>

#include "peers/console/host/tests/host_fixture.h"

int main() {
  RegisterTestPlugin();
  std::printf("registered \"%s\" from %s\n", kTestPluginName, TestPluginDataFolder().c_str());
  return 0;
}
