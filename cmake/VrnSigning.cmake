# The demo signatures of a build. A demo key pair is made once into
# <build>/demo-key/ (never into the source tree); every file that the server
# hands out for the shell to run or load (VRN_POS.exe, Common.dll and each
# module of vrn_add_module) gets its <file>.sig beside it, and
# bin/VRN_POS.keys holds the demo public key, marked as one that signs
# versions; each signature names the project's version. A rebuilt file, or
# a key made anew after its folder was deleted, gets fresh signatures.

# The path of the file that a target builds, known at configure time so
# that it can name a custom command's output.
function(vrn_target_output_file target var)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    set(prefix "")
    set(suffix "${CMAKE_EXECUTABLE_SUFFIX}")
  else()
    get_target_property(dir ${target} LIBRARY_OUTPUT_DIRECTORY)
    set(prefix "${CMAKE_SHARED_LIBRARY_PREFIX}")
    set(suffix "${CMAKE_SHARED_LIBRARY_SUFFIX}")
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  get_target_property(value ${target} PREFIX)
  if(NOT value STREQUAL "value-NOTFOUND")
    set(prefix "${value}")
  endif()
  get_target_property(value ${target} SUFFIX)
  if(NOT value STREQUAL "value-NOTFOUND")
    set(suffix "${value}")
  endif()
  set(${var} "${dir}/${prefix}${name}${suffix}" PARENT_SCOPE)
endfunction()

# Called once all targets exist (deferred to the end of the configuration).
function(vrn_add_demo_signatures)
  set(key_dir ${CMAKE_BINARY_DIR}/demo-key)
  set(private_key ${key_dir}/demo-private.pem)
  set(public_key ${key_dir}/demo-public.keys)
  set(keys_file ${VRN_OUTPUT_DIR}/VRN_POS.keys)

  # The tool is named as a command only, so rebuilding it makes no new key
  # and no new signatures. vrn-sign never overwrites a key: a build folder
  # whose key was made by an older rule drops it, and the key is made anew.
  add_custom_command(OUTPUT ${private_key} ${public_key}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${key_dir}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${private_key} ${public_key}
    COMMAND vrn-sign keygen --versioned ${private_key} ${public_key}
    COMMENT "Making the demo signing key in ${key_dir}"
    VERBATIM)
  add_custom_command(OUTPUT ${keys_file}
    COMMAND ${CMAKE_COMMAND} -E copy ${public_key} ${keys_file}
    DEPENDS ${public_key}
    COMMENT "Trusting the demo key in bin/VRN_POS.keys"
    VERBATIM)

  set(outputs ${keys_file})
  get_property(modules GLOBAL PROPERTY VRN_MODULES)
  foreach(target VRN_POS_exe vrncommon ${modules})
    vrn_target_output_file(${target} file)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${file}.sig
      COMMAND vrn-sign sign --version ${PROJECT_VERSION} ${private_key} ${file}
      DEPENDS ${target} ${private_key}
      COMMENT "Signing ${name} with the demo key"
      VERBATIM)
    list(APPEND outputs ${file}.sig)
  endforeach()
  add_custom_target(vrn_demo_signatures ALL DEPENDS ${outputs})
endfunction()
