# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the package's Built-Using field, as Debian records
# code linked in statically. The programs carry the C++ runtime (cmake/static_runtime.cmake), so
# the field names the source package of the libraries it came from, as dpkg knows them when the
# package is made: gcc-12 (= 12.2.0-14+deb12u1), say.
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_VIEWER_STATIC_RUNTIME)
  return()
endif()
set(built_using)
foreach(library libstdc++.a libgcc.a libgcc_eh.a)
  execute_process(COMMAND ${CPACK_VIEWER_CXX_COMPILER} -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(path "${path}" REALPATH)
  execute_process(COMMAND dpkg-query --search "${path}" OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  # "libstdc++-12-dev:amd64: /usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a"
  string(REGEX MATCH "^[^:, ]+(:[a-z0-9-]+)?" package "${owner}")
  if(NOT status EQUAL 0 OR NOT package)
    message(FATAL_ERROR "Built-Using: no Debian package owns ${path}, which the programs link in")
  endif()
  execute_process(COMMAND dpkg-query --show "--showformat=\${source:Package} (= \${source:Version})" ${package}
                  OUTPUT_VARIABLE source RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT source MATCHES "^[a-z0-9.+-]+ \\(= [^)]+\\)$")
    message(FATAL_ERROR "Built-Using: dpkg-query knows no source package of ${package}: '${source}'")
  endif()
  list(APPEND built_using "${source}")
endforeach()
list(REMOVE_DUPLICATES built_using)
list(JOIN built_using ", " built_using)
# CPack writes no Built-Using of its own; the field goes in as a line of the control file after
# Recommends, which CPack writes as given.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS "\nBuilt-Using: ${built_using}")
