# Debian packages, made with `cpack` in the build folder once it is built
# (into <build>/packages):
#
#   vrn-appserver  the reference server as a system service: the program and
#                  its library in /usr/lib/vrn-appserver, /usr/bin/vrn-appserver,
#                  /etc/vrn-appserver/vrn-appserver.conf and a hardened
#                  systemd unit whose data lives in /var/lib/vrn-appserver
#   vrn-pos        the shell's application folder in /usr/lib/vrn-pos and the
#                  launcher /usr/bin/vrn-pos that lays each user's drive C copy
#                  of it, from which the shell runs and replaces itself
#
# Their install rules are components of their own that a plain
# `cmake --install` leaves out, as they write below /etc and /lib. Programs
# and libraries are stripped, their debug information goes into -dbgsym
# packages. The shell's stripped files differ from the signed ones of the
# server's store; a drive C starts with them only until its first sign-in
# brings the signed ones, as every new drive C does.

set(VRN_PACKAGE_SOURCE ${CMAKE_SOURCE_DIR}/packaging)
set(VRN_PACKAGE_BUILD ${CMAKE_BINARY_DIR}/packaging)

# /usr/share/doc/<package>: the copyright and the compressed change log that
# Debian asks of every package.
function(vrn_package_docs package component)
  set(VRN_PACKAGE ${package})
  configure_file(${VRN_PACKAGE_SOURCE}/changelog.in ${VRN_PACKAGE_BUILD}/doc/${package}/changelog @ONLY)
  add_custom_command(OUTPUT ${VRN_PACKAGE_BUILD}/doc/${package}/changelog.gz
    COMMAND gzip -9nkf ${VRN_PACKAGE_BUILD}/doc/${package}/changelog
    DEPENDS ${VRN_PACKAGE_BUILD}/doc/${package}/changelog
    VERBATIM)
  add_custom_target(vrn_${component}_docs ALL DEPENDS ${VRN_PACKAGE_BUILD}/doc/${package}/changelog.gz)
  install(FILES ${VRN_PACKAGE_SOURCE}/copyright ${VRN_PACKAGE_BUILD}/doc/${package}/changelog.gz
    DESTINATION share/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()

function(vrn_install_packages)
  # The server: its library beside it through $ORIGIN, which the loader
  # takes from the program itself, not from the link in /usr/bin.
  vrn_shared_libraries_of(server_libraries vrn-appserver)
  install(TARGETS vrn-appserver ${server_libraries} DESTINATION lib/vrn-appserver
    COMPONENT appserver EXCLUDE_FROM_ALL)
  file(MAKE_DIRECTORY ${VRN_PACKAGE_BUILD})
  file(CREATE_LINK ../lib/vrn-appserver/vrn-appserver ${VRN_PACKAGE_BUILD}/vrn-appserver SYMBOLIC)
  install(FILES ${VRN_PACKAGE_BUILD}/vrn-appserver DESTINATION bin COMPONENT appserver EXCLUDE_FROM_ALL)
  # It may hold the database's password: root's alone, handed to the service
  # as a credential.
  install(FILES ${VRN_PACKAGE_SOURCE}/vrn-appserver.conf DESTINATION /etc/vrn-appserver
    PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT appserver EXCLUDE_FROM_ALL)
  install(FILES ${VRN_PACKAGE_SOURCE}/vrn-appserver.service DESTINATION /lib/systemd/system
    COMPONENT appserver EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_SOURCE_DIR}/companions/appserver/README.md DESTINATION share/doc/vrn-appserver
    COMPONENT appserver EXCLUDE_FROM_ALL)
  vrn_package_docs(vrn-appserver appserver)

  # The shell's application folder as the drive C has it.
  vrn_shared_libraries_of(shell_libraries VRN_POS_exe vrncommon)
  list(APPEND shell_libraries HarborStyleRS23)
  install(TARGETS VRN_POS_exe ${shell_libraries} DESTINATION lib/vrn-pos COMPONENT pos EXCLUDE_FROM_ALL)
  install(FILES $<TARGET_FILE:vrncommon> DESTINATION lib/vrn-pos/Lib COMPONENT pos EXCLUDE_FROM_ALL)
  install(FILES ${VRN_OUTPUT_DIR}/VRN_POS.keys DESTINATION lib/vrn-pos COMPONENT pos EXCLUDE_FROM_ALL)
  install(PROGRAMS ${VRN_PACKAGE_SOURCE}/vrn-pos DESTINATION bin COMPONENT pos EXCLUDE_FROM_ALL)
  install(FILES ${VRN_PACKAGE_SOURCE}/vrn-pos.desktop DESTINATION share/applications COMPONENT pos EXCLUDE_FROM_ALL)
  vrn_package_docs(vrn-pos pos)
endfunction()

vrn_install_packages()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vrn-pos)
set(CPACK_PACKAGE_VENDOR "VRN_POS developers")
set(CPACK_PACKAGE_CONTACT "VRN_POS developers <packages@vrn-pos.example.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL appserver pos)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The project's own libraries, which dpkg-shlibdeps is to find but not to
# look for in another package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VRN_OUTPUT_DIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Stripped, with the debug information in a -dbgsym package beside each.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)

set(CPACK_DEBIAN_APPSERVER_PACKAGE_NAME vrn-appserver)
set(CPACK_DEBIAN_APPSERVER_PACKAGE_SECTION net)
# The SQL drivers are plug-ins, which dpkg-shlibdeps does not see.
set(CPACK_DEBIAN_APPSERVER_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_APPSERVER_PACKAGE_CONTROL_EXTRA
  ${VRN_PACKAGE_SOURCE}/appserver/conffiles ${VRN_PACKAGE_SOURCE}/appserver/postinst
  ${VRN_PACKAGE_SOURCE}/appserver/prerm ${VRN_PACKAGE_SOURCE}/appserver/postrm)
set(CPACK_COMPONENT_APPSERVER_DESCRIPTION "VRN_POS reference application server
The server that the VRN_POS shell signs in to: the sign-in, the business
modules' procedures, sessions and the file store from which shells update,
on SQLite or PostgreSQL. Runs as a systemd service with a dynamic user,
configured in /etc/vrn-appserver/vrn-appserver.conf.")

set(CPACK_DEBIAN_POS_PACKAGE_NAME vrn-pos)
set(CPACK_DEBIAN_POS_PACKAGE_SECTION misc)
# The window system's plug-in and the local variant's database driver.
set(CPACK_DEBIAN_POS_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_POS_PACKAGE_RECOMMENDS "fonts-nanum")
set(CPACK_COMPONENT_POS_DESCRIPTION "VRN_POS point-of-sale and back-office shell
The shell in which cashiers and managers sign in to the application server
and run the business screens as tabs. The launcher vrn-pos lays each user's
copy of it in the user's drive C, where a sign-in brings Common.dll, the
business modules and newer versions of the shell.")

include(CPack)
