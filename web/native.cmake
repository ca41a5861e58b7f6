# The native side of the web viewer: the page export and the static HTML of a whole document.
# The page embeds the WebAssembly viewer, built here as a sub-build with cmake/wasm32-wasi.cmake
# when the toolchain is present (VIEWER_WEB AUTO), never under the sanitizers or the fuzzer.
set(VIEWER_WEB AUTO CACHE STRING "Build the WebAssembly viewer for --export web: AUTO, ON or OFF")

set(web_toolchain FALSE)
if(VIEWER_WEB STREQUAL "ON" OR (VIEWER_WEB STREQUAL "AUTO" AND NOT VIEWER_SANITIZE AND NOT VIEWER_FUZZ))
  find_program(WASM_OPT wasm-opt)
  find_program(WASM_CLANG clang++)
  find_program(WASM_AR NAMES llvm-ar-14 llvm-ar)
  if(WASM_OPT AND WASM_CLANG AND WASM_AR)
    # clang 14 with wasi-libc and libc++ for wasm32: Debian's clang, wasi-libc, libc++-14-dev-wasm32.
    set(probe ${CMAKE_CURRENT_BINARY_DIR}/wasm_probe.cpp)
    file(WRITE ${probe} "#include <string>\nstd::string s;\nextern \"C\" __attribute__((export_name(\"f\"))) int f() { return int(s.size()); }\n")
    execute_process(COMMAND ${WASM_CLANG} --target=wasm32-wasi -fno-exceptions -mexec-model=reactor ${probe}
                            -o ${CMAKE_CURRENT_BINARY_DIR}/wasm_probe.wasm
                    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(web_toolchain TRUE)
    endif()
  endif()
  if(VIEWER_WEB STREQUAL "ON" AND NOT web_toolchain)
    message(FATAL_ERROR "VIEWER_WEB=ON: no WebAssembly toolchain (clang for wasm32-wasi, wasi-libc, libc++ for wasm32, llvm-ar, wasm-opt)")
  endif()
endif()
set(VIEWER_WEB_BUILT ${web_toolchain} CACHE INTERNAL "The WebAssembly viewer is built and embedded")

add_library(viewer_web export/web_export.cpp export/gzip.cpp export/html_text.cpp export/document_html.cpp
                       export/document_lines.cpp export/sha256.cpp)
target_include_directories(viewer_web PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/export)
# zlib is opened when a page is made (src/export/zlib_deflate.cpp), not linked.
target_link_libraries(viewer_web PUBLIC viewer_document viewer_export PRIVATE viewer_markup viewer_zlib)
target_compile_definitions(viewer_web PRIVATE VIEWER_VERSION="${PROJECT_VERSION}")

if(web_toolchain)
  include(ExternalProject)
  set(wasm_build ${CMAKE_CURRENT_BINARY_DIR}/wasm)
  set(wasm_gz ${wasm_build}/web/viewer.wasm.gz)
  ExternalProject_Add(viewer_wasm_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${wasm_build}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/wasm32-wasi.cmake
               -DVIEWER_FONT_SOURCE=${PROJECT_BINARY_DIR}/src/page_fonts_data.cpp
               -DVIEWER_CODE_PAGE_SOURCE=${PROJECT_BINARY_DIR}/src/code_page_tables.cpp -DVIEWER_WERROR=${VIEWER_WERROR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${wasm_build} -j 4
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${wasm_gz}
    DEPENDS viewer_font viewer_charset  # whose sources include the generated font and code pages
    USES_TERMINAL_BUILD ON)
  embed_files(assets webPageTemplate ${CMAKE_CURRENT_SOURCE_DIR}/page/page.html webScript
              ${CMAKE_CURRENT_SOURCE_DIR}/page/viewer.js webWasmGzip ${wasm_gz})
  target_sources(viewer_web PRIVATE ${assets})
  target_compile_definitions(viewer_web PRIVATE VIEWER_WEB_PAGE)
  add_dependencies(viewer_web viewer_wasm_build)
endif()
