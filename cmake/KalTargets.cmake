# Shared target helpers. Every folder is one library whose portable sources are its *.cpp files;
# files under posix/ or win32/ are added only on that platform.

set(KAL_ROOT ${CMAKE_CURRENT_SOURCE_DIR})

function(kal_warnings target)
  if(MSVC)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(KAL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12 reports these from inside libstdc++'s string code at -O3 (known false positives);
      # they stay visible as warnings.
      target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=array-bounds
                                               -Wno-error=stringop-overflow)
    endif()
  endif()
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Inside a unity source our .cpp files are included files, which GCC judges as headers: a
    # file-local type in a member is no fault there.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

if(KAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Self-contained binaries: the module is loaded into foreign processes without our DLLs beside it.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# kal_library(<name> [DEPS <targets...>] [PARTS <subfolders...>])
# Globs the portable sources of the current folder plus its platform subfolder; PARTS names
# subfolders whose sources (and their platform subfolders) belong to the same library.
function(kal_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PARTS" ${ARGN})
  set(srcs)
  foreach(dir . ${ARG_PARTS})
    set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    file(GLOB part CONFIGURE_DEPENDS ${base}/*.cpp)
    if(WIN32)
      file(GLOB plat CONFIGURE_DEPENDS ${base}/win32/*.cpp)
    else()
      file(GLOB plat CONFIGURE_DEPENDS ${base}/posix/*.cpp)
    endif()
    list(APPEND srcs ${part} ${plat})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${KAL_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    kal_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${KAL_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
