# Cross-compiles for WebAssembly (wasm32-wasi) with clang 14, Debian's wasi-libc and libc++ for wasm32.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The libraries hold LLVM bitcode (link-time optimisation): binutils' ar cannot index it for wasm-ld.
find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})  # Platform/WASI.cmake
# Debian's wasm32 libc++abi has no __cxa_throw: nothing in the page may throw.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# A reactor: the page calls the exports; there is no main.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mexec-model=reactor")
# CMake's compiler check links a program with main, which a reactor has no use for.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
