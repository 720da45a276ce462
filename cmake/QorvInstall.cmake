# Install rules: `cmake --install build [--prefix P]` lays the programs out as an
# administrator expects them:
#   bin/                      QorvServer, QorvServerCLI, QorvGUIS
#   lib/                      the shared libraries (programs find them through
#                             $ORIGIN/../lib, so any prefix works without ldconfig)
#   share/qorv/               message-text catalogues (QorvRes.*), the console's web
#                             front end (ostrel_web/)
#   lib/Reports/              the reports' stylesheets, beside the server stub
#   lib/qorvPluginS/          the plug-in with its pages, pictures and resource file
#   include/qorv/             headers of the stub and transport libraries
#   lib/pkgconfig/            nqrpc.pc, nqserver.pc, nqclient.pc, nqtrace.pc
#   share/man/man1, man8      manual pages
#   /etc/qorv, lib/systemd    the server's configuration file and service unit
# Each file belongs to one component, and each component becomes one Debian package
# (cmake/QorvPackaging.cmake).
include(GNUInstallDirs)

set(QORV_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/qorv)

# Everything the install rules take; scripts/build_packages.sh builds this target.
add_custom_target(qorv_installed)

function(qorv_install_targets component)
  foreach(target ${ARGN})
    if(TARGET ${target})
      add_dependencies(qorv_installed ${target})
      install(TARGETS ${target}
              RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component}
              LIBRARY DESTINATION lib COMPONENT ${component} NAMELINK_SKIP)
    endif()
  endforeach()
endfunction()

# The libraries and tools every administration machine gets.
qorv_install_targets(tools nqtrace nqrpc nqserver nqclient Ostrelsetup QorvServerCLI QorvGUIS)
qorv_install_targets(server QorvServer)
if(TARGET qorv_resources)
  add_dependencies(qorv_installed qorv_resources)
  file(GLOB qorv_installed_catalogues ${CMAKE_SOURCE_DIR}/resources/QorvRes.*)
  install(FILES ${qorv_installed_catalogues} DESTINATION ${QORV_INSTALL_DATADIR}
          COMPONENT tools)
endif()

# The console: the host program and library with its web front end, the object
# model (with the reports' stylesheets in lib/Reports, where the server stub points a
# fetched report), the environments, and the dialogs, plug-in and discovery program
# once they are built. Each is installed when its target exists.
qorv_install_targets(console Ostrel21 ostrel21 harrowserver qorvenvs qorvdlgs QorvServerDiscovery)
if(TARGET Ostrel21)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/peers/console/web/
          DESTINATION ${QORV_INSTALL_DATADIR}/ostrel_web COMPONENT console)
endif()
if(TARGET harrowserver)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/peers/console/objectmodel/reports/
          DESTINATION lib/Reports COMPONENT console FILES_MATCHING PATTERN "*.xsl")
endif()
# The plug-in in its own folder with its pages, pictures and resource file, laid out
# as the build lays them out (lib/qorvPluginS/): it finds them, and the discovery
# program it starts, from its own library. Its libraries are one folder up.
if(TARGET qorvPluginS)
  set_target_properties(qorvPluginS PROPERTIES INSTALL_RPATH "$ORIGIN;$ORIGIN/..")
  install(TARGETS qorvPluginS LIBRARY DESTINATION lib/qorvPluginS COMPONENT console)
  add_dependencies(qorv_installed qorvPluginS)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/lib/qorvPluginS/ DESTINATION lib/qorvPluginS
          COMPONENT console USE_SOURCE_PERMISSIONS
          PATTERN "*.so" EXCLUDE PATTERN "QorvServerDiscovery" EXCLUDE)
  if(TARGET QorvServerDiscovery)
    set(qorv_discovery_link ${CMAKE_BINARY_DIR}/install_links/QorvServerDiscovery)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install_links)
    file(CREATE_LINK ../../${CMAKE_INSTALL_BINDIR}/QorvServerDiscovery ${qorv_discovery_link}
         SYMBOLIC)
    install(FILES ${qorv_discovery_link} DESTINATION lib/qorvPluginS COMPONENT console)
  endif()
endif()

# Development files: headers keep their folder, so "transport/nqrpc.h" resolves
# under include/qorv exactly as it does in the checkout.
set(qorv_dev_libraries "")
foreach(pair "nqtrace;trace;nqtrace.h;NqTrace;Trace library"
             "nqrpc;transport;nqrpc.h;nqRPCstub;RPC transport to the backup server"
             "nqserver;serverstub;nqserver.h;nqServerStub;Server administration calls"
             "nqclient;clientstub;nqclient.h;nqClientStub;Client configuration calls")
  list(GET pair 0 target)
  list(GET pair 1 folder)
  list(GET pair 2 header)
  list(GET pair 3 QORV_PC_LIBRARY)
  list(GET pair 4 QORV_PC_DESCRIPTION)
  if(NOT TARGET ${target})
    continue()
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/${folder}/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qorv/${folder} COMPONENT dev)
  # The link-time name (libX.so) belongs to the -dev package, as Debian does it.
  install(TARGETS ${target} LIBRARY DESTINATION lib COMPONENT dev NAMELINK_ONLY)
  set(QORV_PC_NAME ${target})
  set(QORV_PC_REQUIRES "")
  if(target STREQUAL "nqrpc")
    set(QORV_PC_REQUIRES "nqtrace")
  elseif(target STREQUAL "nqserver" OR target STREQUAL "nqclient")
    set(QORV_PC_REQUIRES "nqrpc")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/packaging/pkgconfig.pc.in
                 ${CMAKE_BINARY_DIR}/pkgconfig/${target}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${target}.pc
          DESTINATION lib/pkgconfig COMPONENT dev)
endforeach()

# The server as a system service. Installed under /usr the configuration goes to
# /etc/qorv; under any other prefix it stays inside the prefix (etc/qorv).
if(TARGET QorvServer)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(qorv_config_dir ${CMAKE_INSTALL_FULL_SYSCONFDIR}/qorv)
  else()
    set(qorv_config_dir ${CMAKE_INSTALL_SYSCONFDIR}/qorv)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/server/QorvServer.conf
          DESTINATION ${qorv_config_dir} COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/server/qorv-server.service
          DESTINATION lib/systemd/system COMPONENT server)
endif()

# Manual pages, each in the package of its program.
foreach(pair "QorvServer.8;server;QorvServer" "QorvServerCLI.1;tools;QorvServerCLI"
             "QorvGUIS.1;tools;QorvGUIS" "Ostrel21.1;console;Ostrel21")
  list(GET pair 0 page)
  list(GET pair 1 component)
  list(GET pair 2 program)
  string(REGEX REPLACE ".*\\." "" section ${page})
  if(TARGET ${program} AND EXISTS ${CMAKE_SOURCE_DIR}/packaging/man/${page})
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/man/${page}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  endif()
endforeach()
