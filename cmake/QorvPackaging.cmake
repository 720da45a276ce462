# Debian packages made by CPack from the install components (cmake/QorvInstall.cmake):
#   qorv-tools   the libraries, QorvServerCLI, QorvGUIS, message catalogues
#   qorv-dev     headers and pkg-config files of the stub and transport libraries
#   qorv-server  QorvServer, its systemd unit and configuration file
#   qorv-console the console host Ostrel21 with its web front end, the object model,
#                environments, dialogs and plug-in
# Build them from a tree configured with -DCMAKE_INSTALL_PREFIX=/usr:
#   cpack --config <build>/CPackConfig.cmake -B <folder>
# (scripts/build_packages.sh does both).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qorv)
set(CPACK_PACKAGE_VENDOR "Qorv")
set(CPACK_PACKAGE_CONTACT "Qorv developers <qorv@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Administration of the Qorv backup server")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tools dev server console)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
# Library dependencies (libsqlite3, libsodium, ...) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME qorv-tools)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "Qorv backup administration: command-line program and libraries\n"
    "QorvServerCLI administers a Qorv backup server; the RPC transport, trace,\n"
    "server-administration and client-configuration libraries; QorvGUIS.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME qorv-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS tools)
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "Qorv backup administration: development files\n"
    "Headers and pkg-config files (nqtrace, nqrpc, nqserver, nqclient) for programs\n"
    "that call a Qorv backup server through the stub libraries.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME qorv-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "Qorv reference backup-administration server\n"
    "QorvServer keeps its data in SQLite under /var/lib/qorv and runs as the\n"
    "systemd service qorv-server.service under its own user.")
set(qorv_server_scripts ${CMAKE_SOURCE_DIR}/packaging/server)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${qorv_server_scripts}/conffiles ${qorv_server_scripts}/postinst
    ${qorv_server_scripts}/prerm ${qorv_server_scripts}/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME qorv-console)
set(CPACK_DEBIAN_CONSOLE_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_CONSOLE_DEPENDS tools)
# The console is a web page: Ostrel21 opens it in the desktop's browser when it can.
set(CPACK_DEBIAN_CONSOLE_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_CONSOLE_DESCRIPTION
    "Qorv backup administration console\n"
    "Ostrel21 serves the administration console to a browser on this machine\n"
    "(loopback only, with a per-launch token); QorvGUIS starts it on the server\n"
    "plug-in. With the object model, environments, dialogs and plug-in libraries.")

include(CPack)
