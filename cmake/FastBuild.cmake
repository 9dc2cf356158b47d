# What makes a build from scratch fast (README.md, "Builds"):
#
# - Batched builds: the sources of each target (the libraries, the test programs, the tools) are
#   compiled in batches of FH_BATCH_SIZE files, one compiler run per batch. The library headers (the JSON library above
#   all) are then parsed, instantiated and optimised once per batch instead of once per file.
#   Every file still compiles on its own too (FH_BATCH_BUILD=OFF), which is quicker when editing
#   one file again and again.
# - A fast linker: lld or mold, when installed, links the two dozen programs that hold the whole
#   game (the game, the tests, the benchmarks, the fuzz replays, the tools).
# - Debug info: FH_DEBUG_INFO=lines (the default) keeps the line tables (every backtrace, sanitizer
#   report and profile still names file:line and the inlined calls) but no variables or types;
#   FH_DEBUG_INFO=full is the compiler's full -g for stepping through code in a debugger.

option(FH_BATCH_BUILD "Compile the sources of each target in batches" ON)
set(FH_BATCH_SIZE 16 CACHE STRING "Source files per batch of a batched build (0: one batch per target)")
# CMake's own names for batching a target's sources.
set(CMAKE_UNITY_BUILD ${FH_BATCH_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${FH_BATCH_SIZE})
if(FH_BATCH_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A class that a .cpp completes with a file-local type is fine in that file; compiled as part
  # of a batch the .cpp is an included file, and gcc would warn as if it were a header.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

set(FH_LINKER "auto" CACHE STRING "Linker: auto (lld, then mold, then the compiler's own), lld, mold or default")
set_property(CACHE FH_LINKER PROPERTY STRINGS auto lld mold default)
set(FH_LINKER_USED "default")
if(FH_LINKER STREQUAL "auto")
  include(CheckLinkerFlag)
  foreach(candidate lld mold)
    check_linker_flag(CXX -fuse-ld=${candidate} FH_HAVE_LINKER_${candidate})
    if(FH_HAVE_LINKER_${candidate})
      set(FH_LINKER_USED ${candidate})
      break()
    endif()
  endforeach()
elseif(NOT FH_LINKER STREQUAL "default")
  set(FH_LINKER_USED ${FH_LINKER})
endif()
if(NOT FH_LINKER_USED STREQUAL "default")
  add_link_options(-fuse-ld=${FH_LINKER_USED})
endif()
message(STATUS "Linker: ${FH_LINKER_USED}")

set(FH_DEBUG_INFO "lines" CACHE STRING "Debug info of RelWithDebInfo and Debug builds: lines or full")
set_property(CACHE FH_DEBUG_INFO PROPERTY STRINGS lines full)
if(FH_DEBUG_INFO STREQUAL "lines")
  foreach(config RELWITHDEBINFO DEBUG)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_${config} "${CMAKE_C_FLAGS_${config}}")
  endforeach()
elseif(NOT FH_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "FH_DEBUG_INFO is lines or full, not ${FH_DEBUG_INFO}")
endif()
