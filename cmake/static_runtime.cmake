# The programs carry the C++ runtime (libstdc++, libgcc) in themselves and stay dynamic against
# libc and libtinfo: loading libstdc++.so and binding its symbols was two thirds of the viewer's
# start-up and a third of its memory. The package names the GCC source it took the runtime from
# (Built-Using, cmake/built_using.cmake).
#
# The sanitizers and the fuzzer keep the shared runtime: AddressSanitizer's interceptor of
# __cxa_throw, which clears the stack's poison as an exception unwinds, works by dynamic lookup,
# and a __cxa_throw linked into the program would go round it.
set(VIEWER_STATIC_RUNTIME ON)
if(VIEWER_SANITIZE OR VIEWER_FUZZ)
  set(VIEWER_STATIC_RUNTIME OFF)
endif()

function(viewer_static_runtime target)
  if(VIEWER_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
