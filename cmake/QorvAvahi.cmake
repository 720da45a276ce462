# Avahi's client library for DNS-SD (the server's announcement, the discovery's browse
# list), when it is there: the imported target PkgConfig::QORV_AVAHI_CLIENT exists
# then. Never required; QORV_AVAHI=OFF builds without it.
include_guard(GLOBAL)
option(QORV_AVAHI "Browse and announce servers through Avahi when its client library is found" ON)
if(QORV_AVAHI)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(QORV_AVAHI_CLIENT QUIET IMPORTED_TARGET GLOBAL avahi-client)
  endif()
endif()
