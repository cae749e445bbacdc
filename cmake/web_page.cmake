# The page's folder: only what a static web server is to serve (the build
# tree stays where it is), and kypsnow.html, the same page in one file.
#
#   KYPSNOW_PAGE_DIR        the folder to fill (./run.sh web: build-web/)
#   KYPSNOW_PAGE_DATA_FILE  the data file the page serves, built natively
#   KYPSNOW_RECORD          the native kypsnow-record, which draws the demo's
#                           frames for the page's poster, icon and link preview
#   KYPSNOW_ICONS           the native kypsnow-icons, which cuts the icon
set(KYPSNOW_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "The folder the web page is put in")
set(KYPSNOW_PAGE_DATA_FILE "" CACHE FILEPATH "The natively built kypsnow.dat the page serves")
set(KYPSNOW_RECORD "" CACHE FILEPATH "The natively built kypsnow-record, for the page's pictures")
set(KYPSNOW_ICONS "" CACHE FILEPATH "The natively built kypsnow-icons, for the page's icon")
if(NOT EXISTS "${KYPSNOW_PAGE_DATA_FILE}" OR NOT EXISTS "${KYPSNOW_RECORD}" OR NOT EXISTS "${KYPSNOW_ICONS}")
  message(FATAL_ERROR "The web page needs KYPSNOW_PAGE_DATA_FILE, KYPSNOW_RECORD and KYPSNOW_ICONS from a native build "
                      "(./run.sh web builds them in build/)")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(page_sources ${CMAKE_SOURCE_DIR}/web)
if(NOT KYPSNOW_MAKER)
  message(FATAL_ERROR "The web page holds the card maker, which needs KYPSNOW_MAKER_SOURCES (./run.sh web fetches them)")
endif()
set(page_copies)
foreach(file IN ITEMS index.html page.js page.css)
  add_custom_command(
    OUTPUT ${KYPSNOW_PAGE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_sources}/${file} ${KYPSNOW_PAGE_DIR}/${file}
    DEPENDS ${page_sources}/${file}
    VERBATIM)
  list(APPEND page_copies ${KYPSNOW_PAGE_DIR}/${file})
endforeach()

# The card maker: its form, and kypsnow-card's builder compiled for the page.
foreach(file IN ITEMS drawing.js photo.js video.js video_worker.js maker.js maker.css)
  add_custom_command(
    OUTPUT ${KYPSNOW_PAGE_DIR}/maker/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_sources}/maker/${file} ${KYPSNOW_PAGE_DIR}/maker/${file}
    DEPENDS ${page_sources}/maker/${file}
    VERBATIM)
  list(APPEND page_copies ${KYPSNOW_PAGE_DIR}/maker/${file})
endforeach()
add_custom_command(
  OUTPUT ${KYPSNOW_PAGE_DIR}/maker/kypsnow-maker.js ${KYPSNOW_PAGE_DIR}/maker/kypsnow-maker.wasm
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kypsnow_maker> ${KYPSNOW_PAGE_DIR}/maker/kypsnow-maker.js
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:kypsnow_maker>/kypsnow-maker.wasm
          ${KYPSNOW_PAGE_DIR}/maker/kypsnow-maker.wasm
  DEPENDS kypsnow_maker
  VERBATIM)
list(APPEND page_copies ${KYPSNOW_PAGE_DIR}/maker/kypsnow-maker.js ${KYPSNOW_PAGE_DIR}/maker/kypsnow-maker.wasm)
# The card's video: the demo's headless run for the page's video worker.
add_custom_command(
  OUTPUT ${KYPSNOW_PAGE_DIR}/maker/kypsnow-video.js ${KYPSNOW_PAGE_DIR}/maker/kypsnow-video.wasm
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kypsnow_video_web> ${KYPSNOW_PAGE_DIR}/maker/kypsnow-video.js
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:kypsnow_video_web>/kypsnow-video.wasm
          ${KYPSNOW_PAGE_DIR}/maker/kypsnow-video.wasm
  DEPENDS kypsnow_video_web
  VERBATIM)
list(APPEND page_copies ${KYPSNOW_PAGE_DIR}/maker/kypsnow-video.js ${KYPSNOW_PAGE_DIR}/maker/kypsnow-video.wasm)
# From npm (run.sh fetches them): image-q, which reduces a photo's colours,
# and mp4-muxer, which writes the video's MP4 file.
foreach(package IN ITEMS image-q mp4-muxer)
  set(script ${KYPSNOW_MAKER_SOURCES}/${package}/${package}.js)
  if(NOT EXISTS ${script})
    message(FATAL_ERROR "${script} is missing: ./run.sh web fetches it")
  endif()
  add_custom_command(
    OUTPUT ${KYPSNOW_PAGE_DIR}/maker/${package}.js
    COMMAND ${CMAKE_COMMAND} -E copy ${script} ${KYPSNOW_PAGE_DIR}/maker/${package}.js
    DEPENDS ${script}
    VERBATIM)
  list(APPEND page_copies ${KYPSNOW_PAGE_DIR}/maker/${package}.js)
endforeach()

add_custom_command(
  OUTPUT ${KYPSNOW_PAGE_DIR}/kypsnow.js ${KYPSNOW_PAGE_DIR}/kypsnow.wasm ${KYPSNOW_PAGE_DIR}/kypsnow.dat
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kypsnow_web> ${KYPSNOW_PAGE_DIR}/kypsnow.js
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:kypsnow_web>/kypsnow.wasm ${KYPSNOW_PAGE_DIR}/kypsnow.wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${KYPSNOW_PAGE_DATA_FILE} ${KYPSNOW_PAGE_DIR}/kypsnow.dat
  DEPENDS kypsnow_web ${KYPSNOW_PAGE_DATA_FILE}
  VERBATIM)

set(page_images ${KYPSNOW_PAGE_DIR}/poster.png ${KYPSNOW_PAGE_DIR}/icon.png ${KYPSNOW_PAGE_DIR}/preview.png)
add_custom_command(
  OUTPUT ${page_images}
  COMMAND Python3::Interpreter ${page_sources}/page_images.py --record ${KYPSNOW_RECORD} --icons ${KYPSNOW_ICONS}
          --data ${KYPSNOW_PAGE_DATA_FILE} --out ${KYPSNOW_PAGE_DIR}
  DEPENDS ${page_sources}/page_images.py ${CMAKE_SOURCE_DIR}/tests/web/pictures.py ${KYPSNOW_RECORD}
          ${KYPSNOW_ICONS} ${KYPSNOW_PAGE_DATA_FILE}
  VERBATIM)

add_custom_command(
  OUTPUT ${KYPSNOW_PAGE_DIR}/kypsnow.html
  COMMAND Python3::Interpreter ${page_sources}/single_file.py --page ${KYPSNOW_PAGE_DIR} --out
          ${KYPSNOW_PAGE_DIR}/kypsnow.html
  DEPENDS ${page_sources}/single_file.py ${page_copies} ${page_images} ${KYPSNOW_PAGE_DIR}/kypsnow.js
          ${KYPSNOW_PAGE_DIR}/kypsnow.wasm ${KYPSNOW_PAGE_DIR}/kypsnow.dat
  VERBATIM)

add_custom_target(kypsnow_page ALL DEPENDS ${KYPSNOW_PAGE_DIR}/kypsnow.html)
