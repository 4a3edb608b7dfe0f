include(GenerateExportHeader)

# Warnings shared by every target of the project.
function(vrn_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(VRN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vrn_add_library(name [SHARED|STATIC] SOURCES ... [DEPENDS ...] [PUBLIC_DEPENDS ...]
#                 [EXPORT_HEADER file.h] [OUTPUT_NAME name])
# A shared library gets a generated export header named after EXPORT_HEADER
# (default <name>_export.h) whose macro is <NAME>_EXPORT.
function(vrn_add_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC" "EXPORT_HEADER;OUTPUT_NAME" "SOURCES;DEPENDS;PUBLIC_DEPENDS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
    if(NOT ARG_EXPORT_HEADER)
      set(ARG_EXPORT_HEADER ${name}_export.h)
    endif()
    string(TOUPPER ${name} upper)
    generate_export_header(${name} BASE_NAME ${upper} EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${ARG_EXPORT_HEADER})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  if(ARG_DEPENDS)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  endif()
  if(ARG_PUBLIC_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPENDS})
  endif()
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  vrn_set_warnings(${name})
endfunction()

# vrn_add_test(name SOURCES ... [DEPENDS ...] [TIMEOUT seconds] [LABELS ...])
# One Qt Test binary registered with CTest, on the offscreen platform, with a
# drive C of its own under the build folder: each run of the binary makes a
# fresh folder below testdrive/<name> (tests/support/OwnDriveC.cpp).
function(vrn_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/OwnDriveC.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPENDS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${VRN_OUTPUT_DIR}")
  vrn_set_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(env "VRN_BIN_DIR=${VRN_OUTPUT_DIR}" "VRN_DRIVE_C=${CMAKE_BINARY_DIR}/testdrive/${name}")
  # Even tests without windows may touch QGuiApplication (fonts, images).
  list(APPEND env "QT_QPA_PLATFORM=offscreen")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 120)
  endif()
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# vrn_add_executable(name SOURCES ... [DEPENDS ...] [OUTPUT_NAME name] [SUFFIX .exe])
function(vrn_add_executable name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;SUFFIX" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_DEPENDS)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  endif()
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(ARG_SUFFIX)
    set_target_properties(${name} PROPERTIES SUFFIX ${ARG_SUFFIX})
  endif()
  vrn_set_warnings(${name})
endfunction()

# vrn_add_module(PGMID SOURCES ... [DEPENDS ...])
# A business module: the shared library <PGMID>.dll in bin/modules/, as the
# shell fetches and loads it, built against the shell's contract. Its run
# path finds the shell's libraries from the library folder Lib/ (one level
# below the application folder) and from the build's bin/modules/.
function(vrn_add_module pgmid)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${pgmid} SHARED ${ARG_SOURCES})
  # Every module is served to shops, so the build signs it (VrnSigning).
  set_property(GLOBAL APPEND PROPERTY VRN_MODULES ${pgmid})
  generate_export_header(${pgmid} BASE_NAME MODULE EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/module_export.h)
  target_include_directories(${pgmid} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${pgmid} PRIVATE vrnshellcontract vrnplatform Qt6::Widgets ${ARG_DEPENDS})
  set_target_properties(${pgmid} PROPERTIES
    PREFIX ""
    SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY ${VRN_OUTPUT_DIR}/modules
    # The file is served to shops as built: no folder of the build machine.
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "\$ORIGIN:\$ORIGIN/..:\$ORIGIN/../.."
  )
  vrn_set_warnings(${pgmid})
endfunction()
