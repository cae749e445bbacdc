# The libraries that only some parts need. Without SDL2 there is no window
# program; without giflib and libsndfile there is no headless host, so no
# kypsnow-record, kypsnow-soak or kypsnow-tune-wav (the window program and the
# data file do not need them: ./run.sh demo installs neither); without FFmpeg's
# libraries kypsnow-record says that the build has no video; without
# GraphicsMagick there is no kypsnow-card. Everything else builds either way.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(KYPSNOW_LEFT_OUT "")
# The page's card maker builds cards with the card library compiled for the
# browser, on zlib and libpng built from Debian's sources (./run.sh web).
set(KYPSNOW_MAKER_SOURCES "" CACHE PATH "Debian's zlib and libpng sources, for the page's card maker")
if(EMSCRIPTEN AND KYPSNOW_MAKER_SOURCES)
  include(${CMAKE_CURRENT_LIST_DIR}/maker_libraries.cmake)
  set(KYPSNOW_MAKER ON)
  set(KYPSNOW_CARD ON)
else()
  set(KYPSNOW_MAKER OFF)
endif()
if(NOT EMSCRIPTEN)
  if(KYPSNOW_WINDOW)
    find_package(SDL2 QUIET)
    pkg_check_modules(SAMPLERATE QUIET IMPORTED_TARGET samplerate)
    pkg_check_modules(PULSE QUIET IMPORTED_TARGET libpulse)
    if(NOT SDL2_FOUND OR NOT SAMPLERATE_FOUND OR NOT PULSE_FOUND)
      set(KYPSNOW_WINDOW OFF)
      list(APPEND KYPSNOW_LEFT_OUT "the window program kypsnow (needs SDL2, libsamplerate and libpulse: libsdl2-dev libsamplerate0-dev libpulse-dev)")
    endif()
  else()
    list(APPEND KYPSNOW_LEFT_OUT "the window program kypsnow (KYPSNOW_WINDOW=OFF)")
  endif()
  if(KYPSNOW_VIDEO)
    pkg_check_modules(FFMPEG QUIET IMPORTED_TARGET libavcodec libavformat libavutil libswresample libswscale)
    if(NOT FFMPEG_FOUND)
      set(KYPSNOW_VIDEO OFF)
      list(APPEND KYPSNOW_LEFT_OUT "video capture (needs FFmpeg's libav* libraries: libavcodec-dev libavformat-dev libswresample-dev libswscale-dev)")
    endif()
  else()
    list(APPEND KYPSNOW_LEFT_OUT "video capture (KYPSNOW_VIDEO=OFF)")
  endif()
  # The headless host and the captures: the recorder and the tools built on it.
  find_package(GIF QUIET)
  pkg_check_modules(SNDFILE QUIET IMPORTED_TARGET sndfile)
  if(GIF_FOUND AND SNDFILE_FOUND)
    set(KYPSNOW_HEADLESS ON)
  else()
    set(KYPSNOW_HEADLESS OFF)
    # The tests, the fuzz targets, the benchmarks and the package all run the recorder.
    if(KYPSNOW_TESTS OR KYPSNOW_FUZZ OR KYPSNOW_BENCHMARKS OR KYPSNOW_PACKAGE)
      message(FATAL_ERROR "kypsnow: the tests, fuzz targets, benchmarks and package need kypsnow-record, "
        "which needs giflib and libsndfile: install libgif-dev libsndfile1-dev "
        "(./run.sh deps test), or configure with -DKYPSNOW_TESTS=OFF -DKYPSNOW_BENCHMARKS=OFF")
    endif()
    list(APPEND KYPSNOW_LEFT_OUT "kypsnow-record, kypsnow-soak and kypsnow-tune-wav (need giflib and libsndfile: libgif-dev libsndfile1-dev)")
  endif()
  # A card: kypsnow-card and the card's tests.
  pkg_check_modules(GRAPHICSMAGICK QUIET IMPORTED_TARGET GLOBAL GraphicsMagick++)
  find_package(ZLIB QUIET)
  if(GRAPHICSMAGICK_FOUND AND ZLIB_FOUND)
    set(KYPSNOW_CARD ON)
  else()
    set(KYPSNOW_CARD OFF)
    if(KYPSNOW_TESTS OR KYPSNOW_FUZZ OR KYPSNOW_PACKAGE)
      message(FATAL_ERROR "kypsnow: the tests, fuzz targets and package need kypsnow-card, which needs "
        "GraphicsMagick++ and zlib: install libgraphicsmagick++1-dev zlib1g-dev (./run.sh deps build), "
        "or configure with -DKYPSNOW_TESTS=OFF")
    endif()
    list(APPEND KYPSNOW_LEFT_OUT "kypsnow-card (needs GraphicsMagick++ and zlib: libgraphicsmagick++1-dev zlib1g-dev)")
  endif()
  pkg_check_modules(OPENMPT QUIET IMPORTED_TARGET libopenmpt)
  if(NOT OPENMPT_FOUND AND KYPSNOW_HEADLESS)
    list(APPEND KYPSNOW_LEFT_OUT "kypsnow-tune-wav (needs libopenmpt-dev)")
  endif()
endif()

# One line at the end of the configure step: what this build leaves out.
function(kypsnow_say_what_is_built)
  if(KYPSNOW_LEFT_OUT)
    list(JOIN KYPSNOW_LEFT_OUT "; " left_out)
    message(STATUS "kypsnow: this build leaves out ${left_out}")
  else()
    message(STATUS "kypsnow: building everything (window, video, tools)")
  endif()
endfunction()
