# The file store of the demo server, <build>/demo-store/: every file that the
# download list names and every run-time package, each with its demo
# signature for the project's version, and the list itself,
# download-list.tsv (PGMID, VERSION, PGMPATH and for the executables the
# program kind, separated by tabs, one file a line), which the server reads
# at start. scripts/run-demo.sh and the tests copy it into a server's data
# folder as files/.

# Called after vrn_add_demo_signatures, in the same deferred scope, so that
# the signatures it makes are known here as files.
function(vrn_add_demo_store)
  set(store ${CMAKE_BINARY_DIR}/demo-store)
  set(pos ${store}/pos)
  set(private_key ${CMAKE_BINARY_DIR}/demo-key/demo-private.pem)
  set(outputs)
  set(packages dac230.bpl FireDAC230.bpl FireDACCommon230.bpl FireDACCommonDriver230.bpl
      FireDACSqliteDriver230.bpl)
  set(list_text "")

  get_property(modules GLOBAL PROPERTY VRN_MODULES)
  foreach(target VRN_POS_exe vrncommon ${modules})
    vrn_target_output_file(${target} file)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${pos}/${name} ${pos}/${name}.sig
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pos}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${file}.sig ${pos}
      DEPENDS ${file}.sig
      VERBATIM)
    list(APPEND outputs ${pos}/${name} ${pos}/${name}.sig)
    if(target STREQUAL VRN_POS_exe)
      # The POS program's executable for kind P; the same program installed
      # as VRN_ERP.exe gets a copy of that name for kind E, signed for it.
      string(APPEND list_text "${name}\t${PROJECT_VERSION}\t\tP\n")
      add_custom_command(OUTPUT ${pos}/VRN_ERP.exe ${pos}/VRN_ERP.exe.sig
        COMMAND ${CMAKE_COMMAND} -E make_directory ${pos}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${pos}/VRN_ERP.exe
        COMMAND vrn-sign sign --version ${PROJECT_VERSION} ${private_key} ${pos}/VRN_ERP.exe
        DEPENDS ${file} ${private_key}
        VERBATIM)
      list(APPEND outputs ${pos}/VRN_ERP.exe ${pos}/VRN_ERP.exe.sig)
      string(APPEND list_text "VRN_ERP.exe\t${PROJECT_VERSION}\t\tE\n")
    else()
      string(APPEND list_text "${name}\t${PROJECT_VERSION}\t\n")
    endif()
  endforeach()

  # The packages stand for the database run time of the business modules;
  # their contents only need to be signed bytes.
  foreach(package ${packages})
    set(source ${CMAKE_BINARY_DIR}/demo-packages/${package})
    file(WRITE ${source}.in "${package}: run-time package of the business modules, demo build ${PROJECT_VERSION}\n")
    configure_file(${source}.in ${source} COPYONLY)
    add_custom_command(OUTPUT ${pos}/${package} ${pos}/${package}.sig
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pos}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${pos}/${package}
      COMMAND vrn-sign sign --version ${PROJECT_VERSION} ${private_key} ${pos}/${package}
      DEPENDS ${source} ${private_key}
      VERBATIM)
    list(APPEND outputs ${pos}/${package} ${pos}/${package}.sig)
  endforeach()

  file(WRITE ${CMAKE_BINARY_DIR}/demo-packages/download-list.tsv.in "${list_text}")
  configure_file(${CMAKE_BINARY_DIR}/demo-packages/download-list.tsv.in ${store}/download-list.tsv COPYONLY)
  add_custom_target(vrn_demo_store ALL DEPENDS ${outputs})
  add_dependencies(vrn_demo_store vrn_demo_signatures)
endfunction()
