# Precompiled headers: the heavy library headers nearly every file pulls in (the JSON library
# through the component reflection, the logger through engine/core/log.h, the standard library)
# are parsed once per target instead of once per file. fh_game, fh_app, the benchmarks and the
# fuzz replays compile with the engine's flags and reuse its precompiled header; the test support
# library has one with GoogleTest, which every test program reuses.
option(FH_PRECOMPILED_HEADERS "Precompile the heavy library headers" ON)


if(CCACHE_PROGRAM AND FH_PRECOMPILED_HEADERS)
  # ccache caches files compiled with a precompiled header only when told to overlook the
  # header's macros and time stamps (it hashes the header itself).
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
  add_compile_options(-fpch-preprocess)
endif()

# fh_precompile(target [REUSE_FROM other] [TESTS]): the headers of cmake/precompiled.h, with
# GoogleTest's for TESTS.
function(fh_precompile target)
  if(NOT FH_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(PCH "TESTS" "REUSE_FROM" "" ${ARGN})
  if(PCH_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${PCH_REUSE_FROM})
  elseif(PCH_TESTS)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/precompiled_tests.h)
  else()
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/precompiled.h)
  endif()
endfunction()
