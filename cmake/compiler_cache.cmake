# Compiles through ccache when it is installed, so that a build in another folder (a fresh
# clone, as CI makes one) takes what an earlier build of the same sources compiled.
#
# Two things would make the same source compile differently in two folders:
# - absolute paths on the command line (sources, include folders): ccache rewrites those
#   below the source folder to relative ones (its base_dir);
# - the folder in the debug information and in __FILE__: every C and C++ source names the
#   source folder /usr/src/vistrel instead, wherever the clone lies. A debugger finds the
#   sources with "set substitute-path /usr/src/vistrel <clone>".
# Nothing else in a compile command may name the folder: a test learns where the built
# programs lie from a generated source of its own (tests/support/built_program.hpp).
#
# -DVISTREL_CCACHE=OFF compiles without it; CCACHE_DISABLE=1 in the environment bypasses it.
option(VISTREL_CCACHE "Compile through ccache when it is installed" ON)

set(VISTREL_DEBUG_SOURCE_DIR /usr/src/vistrel CACHE STRING
    "The source folder as the debug information and __FILE__ name it")
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=${VISTREL_DEBUG_SOURCE_DIR}>")

if(VISTREL_CCACHE AND CMAKE_HOST_UNIX AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VISTREL_CCACHE_PROGRAM ccache)
  find_program(VISTREL_ENV_PROGRAM env)
  if(VISTREL_CCACHE_PROGRAM AND VISTREL_ENV_PROGRAM)
    set(_vistrel_launcher ${VISTREL_ENV_PROGRAM} CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        ${VISTREL_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_vistrel_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_vistrel_launcher})
    message(STATUS "Compiling through ${VISTREL_CCACHE_PROGRAM}")
  endif()
endif()
