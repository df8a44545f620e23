# The part of the mingw-w64 cross toolchains that both architectures share; the toolchain
# file of each sets CMAKE_SYSTEM_PROCESSOR and KAL_MINGW_TRIPLE first.
# The posix thread model gives std::thread and std::mutex; -static (KalTargets.cmake) links
# winpthreads and libstdc++ into each binary, so the module needs no DLL beside it.
#
# KAL_MINGW_DEPS: prefix that scripts/build-mingw-deps filled with libpng and minizip.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${KAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KAL_MINGW_TRIPLE}-windres)

# Libraries come from the mingw sysroot (zlib of libz-mingw-w64-dev) and our deps prefix only,
# never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KAL_MINGW_TRIPLE})
if(KAL_MINGW_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KAL_MINGW_DEPS})
  list(APPEND CMAKE_PREFIX_PATH ${KAL_MINGW_DEPS})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KAL_MINGW_DEPS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The sysroot also has zlib1.dll's import library; the module must not depend on that DLL.
set(ZLIB_USE_STATIC_LIBS ON)
