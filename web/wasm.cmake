# The core as WebAssembly: the libraries of src/ that a WASI build makes (src/CMakeLists.txt leaves
# out the terminal, the command lines' files and the PNG writer), with the web console, files and
# exports, and the PNG export's font.
find_program(WASM_OPT wasm-opt REQUIRED)
find_program(GZIP gzip REQUIRED)

add_executable(viewer_web_linked wasm/web_main.cpp wasm/web_console.cpp wasm/web_files.cpp)
target_include_directories(viewer_web_linked PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/wasm)
target_link_libraries(viewer_web_linked PRIVATE viewer_core viewer_export viewer_font)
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
