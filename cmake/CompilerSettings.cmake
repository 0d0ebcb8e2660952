# The compiler settings every target of ours is built with, in one INTERFACE target that each
# layer, test and tool links (rather than directory-wide flags, which would also reach code we
# only generate or borrow), and the precompiled headers of the larger targets.

option(MARROWBY_WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)
option(MARROWBY_PRECOMPILED_HEADERS "Precompile the common library headers of the larger targets" ON)
# For finding memory faults, leaks and undefined behaviour; scripts/run-sanitized-tests.sh
# builds and runs the whole suite this way.
option(MARROWBY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# Release builds are optimized as RelWithDebInfo ones are, at -O2: -O3 made the executable's
# code an eighth larger (most of it resident in every running copy) and no benchmark faster.
foreach(lang C CXX)
  string(REPLACE "-O3" "-O2" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()

# A linker faster than the default one, when installed: linking is most of what a one-file
# change costs.
include(CheckLinkerFlag)
foreach(linker mold lld)
  check_linker_flag(CXX "-fuse-ld=${linker}" MARROWBY_LINKER_${linker})
  if(MARROWBY_LINKER_${linker})
    set(marrowby_linker ${linker})
    break()
  endif()
endforeach()

add_library(marrowby_compile_settings INTERFACE)
target_compile_options(marrowby_compile_settings INTERFACE
  -Wall -Wextra
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast>
  $<$<BOOL:${MARROWBY_WERROR}>:-Werror>
  # Functions no caller reaches are left out of the executables.
  -ffunction-sections -fdata-sections)
target_link_options(marrowby_compile_settings INTERFACE LINKER:--gc-sections)
if(marrowby_linker)
  target_link_options(marrowby_compile_settings INTERFACE -fuse-ld=${marrowby_linker})
endif()
if(MARROWBY_SANITIZE)
  target_compile_options(marrowby_compile_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(marrowby_compile_settings INTERFACE -fsanitize=address,undefined)
endif()

# Test code is built for compiling quickly: about half of a cold build is the tests, and at -O2
# with full debug information most of a test file's time goes into optimising and describing
# code that runs once. -Og keeps what the tests call in the layers optimised as shipped, and
# line tables still give readable backtraces and sanitizer reports.
add_library(marrowby_test_settings INTERFACE)
target_link_libraries(marrowby_test_settings INTERFACE marrowby_compile_settings)
target_compile_options(marrowby_test_settings INTERFACE
  $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og -g1>)

# marrowby_links(<target> <library> <out>): whether <target> uses <library>, directly or through
# what it links.
function(marrowby_links target library out)
  set(found FALSE)
  set(seen)
  get_target_property(pending ${target} LINK_LIBRARIES)
  while(pending AND NOT found)
    list(POP_FRONT pending next)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" next "${next}")
    if(next STREQUAL library)
      set(found TRUE)
    elseif(TARGET ${next} AND NOT next IN_LIST seen)
      list(APPEND seen ${next})
      get_target_property(more ${next} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND pending ${more})
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# marrowby_precompile(<target>): parses the library headers most of our files include
# (cmake/Precompiled.h) once instead of once per file. What the header takes in depends on
# what the target links (QCoro, Qt Widgets, Qt Test) and the settings it is built with, so the
# first target of each such kind compiles it and the later ones reuse that: each copy takes a
# few hundred megabytes. A header compiled for a handful of files costs more than it saves, so
# small targets are left alone. GCC refuses (-Winvalid-pch) a reused header whose macros the
# target defines otherwise.
function(marrowby_precompile target)
  if(NOT MARROWBY_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 10)
    return()
  endif()
  set(kind)
  foreach(library QCoro6::Core Qt6::Widgets Qt6::Test marrowby_test_settings)
    marrowby_links(${target} ${library} uses)
    list(APPEND kind ${uses})
  endforeach()
  string(REPLACE ";" "_" kind "${kind}")
  get_property(owner GLOBAL PROPERTY marrowby_precompiled_${kind})
  # Sources in C (generated protocol code) take no C++ header; they are known only once every
  # source has been added. (A deferred call reads its arguments when it runs.)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
                                             CALL marrowby_precompile_skip_c [[${target}]])")
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/Precompiled.h>")
    set_property(GLOBAL PROPERTY marrowby_precompiled_${kind} ${target})
  endif()
endfunction()

function(marrowby_precompile_skip_c target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  if(sources)
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# With precompiled headers, ccache needs to be told that it may cache a file built on one
# (it cannot see which macros the header defines, nor whether it uses __DATE__ or __TIME__).
option(MARROWBY_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(MARROWBY_CCACHE AND CCACHE_PROGRAM)
  foreach(lang C CXX)
    set(CMAKE_${lang}_COMPILER_LAUNCHER
        env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  endforeach()
endif()
