# Cross toolchain for the Windows x86 build (the module that 32-bit programs load) with
# Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KAL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
