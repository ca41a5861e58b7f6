# Keeps a program's debug information beside it (NAME.debug, found by gdb through the debug
# link) and the program itself small, so that the copy viewer-pack --native appends to is lean.
set(VIEWER_SPLIT_DEBUG_INFO ON)
if(VIEWER_SANITIZE OR VIEWER_FUZZ)
  set(VIEWER_SPLIT_DEBUG_INFO OFF)  # the sanitizers' reports read the symbols from the program itself
endif()

function(viewer_split_debug_info target)
  if(NOT VIEWER_SPLIT_DEBUG_INFO)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-unneeded --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
