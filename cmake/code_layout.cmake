# Where the programs' code lies, for a quick start in little memory: what runs once or never in
# a viewing session is built for size, and the functions start-up and the keys run are linked
# side by side (cmake/hot_functions.ld, made by tools/hot_functions.sh), so that showing the
# first screen maps a few dozen pages of the viewer instead of most of its megabyte.

# viewer_cold_code(TARGET...): the libraries of the converter, the exports, the web page, the
# command lines and the site, built for size. The WebAssembly build keeps its own -Oz.
function(viewer_cold_code)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -Os)
    endforeach()
  endif()
endfunction()

# viewer_cold_sources(FILE...): the same for single files of a library whose other files are hot.
function(viewer_cold_sources)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Os)
  endif()
endfunction()

# viewer_hot_first(TARGET): the hot functions first in the program's code, the cold data last in
# its read-only data (cmake/cold_data.ld), and the relocations packed (DT_RELR, glibc 2.36): the
# loader reads a few hundred bytes of them instead of 50 KB. Not under the sanitizers and the
# fuzzer, whose programs are laid out for finding faults.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VIEWER_LINKER_PACKS_RELOCATIONS)
function(viewer_hot_first target)
  if(NOT VIEWER_SANITIZE AND NOT VIEWER_FUZZ)
    foreach(script hot_functions.ld cold_data.ld)
      target_link_options(${target} PRIVATE -Wl,-T,${PROJECT_SOURCE_DIR}/cmake/${script})
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/${script})
    endforeach()
    if(VIEWER_LINKER_PACKS_RELOCATIONS)
      target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
  endif()
endfunction()
