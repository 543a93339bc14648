# Runs at install time (cmake --install, make install, cpack): the service units name the
# velora-server of the prefix being installed to, and the service's settings go where
# GNUInstallDirs puts configuration: /etc for the system prefix /usr, PREFIX/etc elsewhere.
# Given VELORA_PACKAGING (this folder) and VELORA_UNITS_DIR (where the units are made, in the
# build tree: an install runs in whatever folder it was started from).
set(BINDIR "${CMAKE_INSTALL_PREFIX}/bin")
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(etc "/etc")
else()
  set(etc "${CMAKE_INSTALL_PREFIX}/etc")
endif()

set(units "${VELORA_UNITS_DIR}")
file(MAKE_DIRECTORY "${units}")
set(UNIT_PURPOSE "velora-server as a service.")
set(UNIT_DESCRIPTION "")
set(STATE_DIRECTORY "velora-server")
set(LISTEN "\${VELORA_LISTEN}")
configure_file("${VELORA_PACKAGING}/velora-server.service.in" "${units}/velora-server.service" @ONLY)
set(UNIT_PURPOSE "One of several velora-server instances: velora-server@PORT listens on 127.0.0.1:PORT.")
set(UNIT_DESCRIPTION " on port %i")
set(STATE_DIRECTORY "velora-server/%i")
set(LISTEN "127.0.0.1:%i")
configure_file("${VELORA_PACKAGING}/velora-server.service.in" "${units}/velora-server@.service" @ONLY)

file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
  FILES "${units}/velora-server.service" "${units}/velora-server@.service")
file(INSTALL DESTINATION "${etc}/velora-server" TYPE FILE
  PERMISSIONS OWNER_READ OWNER_WRITE
  FILES "${VELORA_PACKAGING}/environment")
