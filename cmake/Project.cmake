# Shared build settings and helper functions for every folder of the project.

set(DASH_WARNINGS -Wall -Wextra)
# Our own code builds without warnings; the test build holds it to that.
# Headers of other libraries come in as system headers and do not count.
if(DASH_WERROR)
  list(APPEND DASH_WARNINGS -Werror)
endif()
set(DASH_SANITIZER_FLAGS "")
if(DASH_FUZZ)
  # Every library is built with libFuzzer's coverage hooks and the address and
  # undefined-behaviour sanitizers; only the fuzz targets link libFuzzer
  # itself (fuzz/CMakeLists.txt). Optimised a little, asserts kept.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DASH_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  set(DASH_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(-O1 -g)
elseif(DASH_SANITIZE)
  set(DASH_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(DASH_TSAN)
  set(DASH_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(DASH_SANITIZER_FLAGS)
  add_compile_options(${DASH_SANITIZER_FLAGS})
  add_link_options(${DASH_SANITIZER_FLAGS})
endif()

find_package(Threads REQUIRED)

# dash_library(<name> [SHARED] SOURCES ... [LIBS ...] [INCLUDES ...])
# A library of the project; its sources see the repository root as include root,
# so headers are included as "core/atchannel/ModemPort.h".
function(dash_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${A_INCLUDES})
  target_compile_options(${name} PRIVATE ${DASH_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_LIBS} Threads::Threads)
endfunction()

# dash_program(<name> SOURCES ... [LIBS ...])
function(dash_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${DASH_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
endfunction()

# dash_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [OWN_MAIN] [RUN_SERIAL] [TIMEOUT s])
# A GoogleTest program registered with CTest. Tests find their fixtures through
# the DASH_SOURCE_DIR and DASH_BINARY_DIR compile definitions. OWN_MAIN: the
# sources bring their own main (GUI tests start wx only when they run tests).
# RUN_SERIAL: no other test runs at the same time (tests that press keys or
# change the keyboard's state on the display the window tests share).
function(dash_test name)
  if(NOT DASH_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "OWN_MAIN;RUN_SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${DASH_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    DASH_SOURCE_DIR="${PROJECT_SOURCE_DIR}" DASH_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(A_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # The discovered tests' properties pass through a generated script that
  # splits lists, so a test keeps only its first label; the time-out comes
  # first so that it always applies.
  set(label "")
  if(A_LABELS)
    list(GET A_LABELS 0 label)
  endif()
  set(serial "")
  if(A_RUN_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT} ${serial} LABELS "${label}")
endfunction()
