# Cross build for 64-bit Windows with Debian's mingw-w64 toolchain (g++-mingw-w64-x86-64-posix).
#   cmake -S . -B build-win -G Ninja --toolchain "$PWD/cmake/toolchain-mingw64.cmake" \
#         -DGLINTARY_GLEW_SOURCE_DIR=<unpacked GLEW source package>
# scripts/build-windows.sh does this, and fetches the GLEW sources the build needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: its libstdc++ has std::mutex (the host's log needs one), which GCC 12's
# win32 model lacks. Everything it brings is linked statically below.
set(GLINTARY_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GLINTARY_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLINTARY_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GLINTARY_MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw-w64 tree only; programs (cmake, ninja) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${GLINTARY_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes (libgcc, libstdc++, winpthreads) go inside every DLL and program, so they
# import only system DLLs and run on a bare Windows machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Windows programs built here (the tests) run under Wine when ctest or test discovery starts them.
find_program(GLINTARY_WINE NAMES wine)
if(GLINTARY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GLINTARY_WINE})
endif()
