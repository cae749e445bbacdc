# Warnings for every target; errors on warnings only where asked for
# (./run.sh and CI), so that a user's plain build with another compiler
# version never fails on a warning that version adds.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(KYPSNOW_WERROR)
  add_compile_options(-Werror)
endif()

if(EMSCRIPTEN)
  # The emulated DOS ends a program by throwing; Emscripten catches nothing unless told.
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
  # Emscripten's clang counts sign changes as conversions, which the native
  # build's g++ does not: the native build decides which warnings fail.
  add_compile_options(-Wno-sign-conversion)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-include$<SEMICOLON>${CMAKE_CURRENT_LIST_DIR}/libcxx_compat.h>)
endif()
if(KYPSNOW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KYPSNOW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KYPSNOW_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  if(KYPSNOW_SANITIZE OR KYPSNOW_TSAN)
    message(FATAL_ERROR "KYPSNOW_FUZZ brings its own sanitizers")
  endif()
  # Every library is instrumented for the fuzzer's coverage; the targets link
  # its driver. Clang counts sign changes as conversions, which g++ does not:
  # the native g++ build decides which warnings fail.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
                      -Wno-sign-conversion)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KYPSNOW_TSAN)
  if(KYPSNOW_SANITIZE)
    message(FATAL_ERROR "KYPSNOW_TSAN and KYPSNOW_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# kypsnow_fast(SOURCES...): loops that run over every pixel or vertex of every
# frame are worth the vector code that -O2 leaves out.
function(kypsnow_fast)
  set_source_files_properties(${ARGV} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                              PROPERTIES COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")
endfunction()
