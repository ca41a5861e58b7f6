# The core as WebAssembly: every library of src/ but the terminal, the processes, the PNG writer
# and the test console, with the web console, files and exports, and the PNG export's font.
if(NOT VIEWER_FONT_SOURCE)
  message(FATAL_ERROR "VIEWER_FONT_SOURCE: the generated page_fonts_data.cpp of a native build")
endif()
# WASI has no iconv: the code page tables are the ones the native build took from glibc's.
if(NOT VIEWER_CODE_PAGE_SOURCE)
  message(FATAL_ERROR "VIEWER_CODE_PAGE_SOURCE: the generated code_page_tables.cpp of a native build")
endif()
find_program(WASM_OPT wasm-opt REQUIRED)
find_program(GZIP gzip REQUIRED)

file(GLOB core CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/*.cpp)
list(FILTER core EXCLUDE REGEX "/src/(main|terminal|cli)/")
list(FILTER core EXCLUDE REGEX "/(terminal_[a-z_]*|virtual_console|posix_process|screen_png)\\.cpp$")

add_executable(viewer_web_linked wasm/web_main.cpp wasm/web_console.cpp wasm/web_files.cpp ${core}
                                 ${VIEWER_FONT_SOURCE} ${VIEWER_CODE_PAGE_SOURCE})
target_include_directories(viewer_web_linked PRIVATE ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/wasm)
# Nothing may throw (the toolchain file says why) and the page calls the exports of a reactor;
# these stay when CMAKE_CXX_FLAGS or the linker flags are given. Link-time optimisation takes a
# tenth off the size.
target_compile_options(viewer_web_linked PRIVATE -fno-exceptions -Oz -flto)
# At -O0 clang links without running wasm-opt itself, which would strip the names the asyncify
# list below matches; the optimisation is the wasm-opt step after it.
target_link_options(viewer_web_linked PRIVATE -mexec-model=reactor -O0 -flto -Wl,--lto-O2
                    -Wl,--export=__stack_pointer)

set(raw $<TARGET_FILE:viewer_web_linked>)
set(wasm ${CMAKE_CURRENT_BINARY_DIR}/viewer.wasm)
# The functions that can be on the stack when a wait suspends, and only they, are rewritten to
# unwind and rewind: everything from the export through the turns, the drawing with its wait
# directive, the prompts and their field editor, to the console's waits. The asserts (9 KB) make
# a wait reached through a function missing from the list stop the viewer at once instead of
# corrupting its state.
string(JOIN "," asyncify_functions
  viewerRun                # the export that runs the viewer
  viewer::*                # the turn loop, key dispatch and scrolling
  render::Renderer::*      # drawing, and the directives that wait for a key
  input::editField*        # the field editor behind every prompt
  locate::*                # find and go to line
  output::*                # write, print and the command's "Press any key"
  web::WebConsole::*)      # the waits themselves
add_custom_command(
  OUTPUT ${wasm}
  COMMAND ${WASM_OPT} ${raw} --asyncify --pass-arg=asyncify-imports@viewer.wait_key,viewer.wait_tick
          --pass-arg=asyncify-onlylist@${asyncify_functions} --pass-arg=asyncify-asserts
          -Oz --strip-debug --strip-producers -o ${wasm}
  DEPENDS viewer_web_linked
  COMMENT "Letting the viewer's waits return to the browser (asyncify) and optimising")
add_custom_command(
  OUTPUT ${wasm}.gz
  COMMAND ${GZIP} -9 -n -c ${wasm} > ${wasm}.gz
  DEPENDS ${wasm})
add_custom_target(viewer_wasm ALL DEPENDS ${wasm}.gz)
