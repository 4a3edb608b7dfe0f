# The shell as a shop has it: `cmake --install <build> --prefix <drive C>
# --component shell` puts VRN_POS.exe, the shell's own lib*.so and the
# trusted keys into the application folder VRN_POS/, and a first Common.dll
# into the library folder VRN_POS/Lib/, where the sign-in later brings newer
# versions of it, the business modules and a staged executable.
#
# Installed files are built with the run path they are installed with, so
# the file that the build signs and the server hands out is byte for byte the
# file a shop runs, and no folder of the build machine travels with it.

# The shared libraries of this project that the targets load, directly or
# through the static libraries they link.
function(vrn_shared_libraries_of var)
  set(found "")
  set(seen "")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${target})
    set(links "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${target} ${property})
      if(value)
        list(APPEND links ${value})
      endif()
    endforeach()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(type ${link} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        list(APPEND found ${link})
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES found)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# Defines the install rules of the component "shell" and the target
# vrn_shell that builds everything they install.
function(vrn_install_shell)
  set(app VRN_POS)
  vrn_shared_libraries_of(libraries VRN_POS_exe vrncommon)
  # Loaded at start, not linked.
  list(APPEND libraries HarborStyleRS23)

  # Started from the application folder or, staged, from Lib/, the
  # executable finds the libraries of the application folder; so does
  # Common.dll from Lib/.
  set_target_properties(VRN_POS_exe vrncommon PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "\$ORIGIN:\$ORIGIN/..")
  set_target_properties(${libraries} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "\$ORIGIN")

  install(TARGETS VRN_POS_exe ${libraries} DESTINATION ${app} COMPONENT shell)
  # A first copy of Common.dll, so that a first sign-in against a server
  # whose download list does not name it still starts the main window; one
  # that names it replaces this copy, as no version of it is recorded yet.
  # Once the sign-in has fetched and recorded one, installing the shell again
  # leaves it as it is.
  install(CODE "
    if(NOT EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${app}/Lib/Common.dll\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${app}/Lib\" TYPE SHARED_LIBRARY
           FILES \"$<TARGET_FILE:vrncommon>\")
    endif()"
    COMPONENT shell)
  # Without keys the shell refuses every signed download.
  install(FILES ${VRN_OUTPUT_DIR}/VRN_POS.keys DESTINATION ${app} COMPONENT shell OPTIONAL)

  add_custom_target(vrn_shell)
  add_dependencies(vrn_shell VRN_POS_exe vrncommon ${libraries})
  # The keys come from the demo signatures, which are set up by a call
  # deferred to the end of the configuration: look for them after it.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL
    cmake_language DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vrn_shell_with_keys)
endfunction()

function(vrn_shell_with_keys)
  if(TARGET vrn_demo_signatures)
    add_dependencies(vrn_shell vrn_demo_signatures)
  endif()
endfunction()
