# embed_files(OUT SYMBOL FILE [SYMBOL FILE ...]): each FILE compiled in as the C++ array SYMBOL
# (and SYMBOL##Size), made again when the file changes; OUT gets the generated sources.
function(embed_files out)
  set(sources)
  while(ARGN)
    list(POP_FRONT ARGN symbol input)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
              -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
      DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake)
    list(APPEND sources ${output})
  endwhile()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
