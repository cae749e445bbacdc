# The demo in a web page, built with Emscripten: kypsnow.js and kypsnow.wasm,
# put with the page (web/) into a folder of its own (web_page.cmake).
#
# Idle waits give control back to the browser through Asyncify: the
# program's stack is unwound to the browser's event loop and rewound at the
# page's next refresh that is due (kypsnow_sleep_to_refresh), so the demo's
# blocking loops run unchanged on the page's one thread (see
# docs/architecture.md).
add_executable(kypsnow_web ${KYPSNOW_PROGRAMS_DIR}/web/web_main.cpp)
target_link_libraries(kypsnow_web PRIVATE kypsnow_boot kypsnow_page_host)
set_target_properties(kypsnow_web PROPERTIES OUTPUT_NAME kypsnow SUFFIX .js)

set(KYPSNOW_WEB_EXPORTS
    _kypsnow_run,_kypsnow_key_text,_kypsnow_key_down,_kypsnow_picture,_kypsnow_sound_take,_kypsnow_stat,_kypsnow_prompt,_kypsnow_pause,_kypsnow_key_script)
target_link_options(kypsnow_web PRIVATE
  -sMODULARIZE=1
  -sEXPORT_NAME=createKypsnow
  -sENVIRONMENT=web
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_IMPORTS=kypsnow_sleep_to_refresh
  -sINITIAL_MEMORY=33554432
  -sALLOW_MEMORY_GROWTH=0
  -sEXPORTED_FUNCTIONS=${KYPSNOW_WEB_EXPORTS}
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString
  -sDISABLE_EXCEPTION_CATCHING=0)

# The card's video (web/maker/video_worker.js): the headless run of
# kypsnow-record, frames as the monitor picture's 4:2:0 planes, in a module
# of its own that the maker's video worker loads only when a video is asked
# for. Each frame waits (Asyncify) until the browser's encoder has room.
add_executable(kypsnow_video_web ${KYPSNOW_PROGRAMS_DIR}/video_web/video_main.cpp)
target_link_libraries(kypsnow_video_web PRIVATE kypsnow_page_video_host)
set_target_properties(kypsnow_video_web PROPERTIES OUTPUT_NAME kypsnow-video SUFFIX .js)
target_compile_options(kypsnow_video_web PRIVATE -O3)
target_link_options(kypsnow_video_web PRIVATE
  -O3
  -sMODULARIZE=1
  -sEXPORT_NAME=createKypsnowVideo
  -sENVIRONMENT=worker
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sINITIAL_MEMORY=33554432
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_kypsnow_video_run,_malloc
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,stringToUTF8
  -sFORCE_FILESYSTEM=1
  -sDISABLE_EXCEPTION_CATCHING=0)

# The card maker's builder (web/maker/): kypsnow-card's card library in a
# module of its own, which the page loads only when the form is opened.
if(KYPSNOW_MAKER)
  add_executable(kypsnow_maker ${KYPSNOW_PROGRAMS_DIR}/card_maker/maker_main.cpp
                               ${KYPSNOW_PROGRAMS_DIR}/card_maker/card_zip.cpp
                               ${KYPSNOW_PROGRAMS_DIR}/card_maker/field_checks.cpp
                               ${KYPSNOW_PROGRAMS_DIR}/card_tool/video_plan.cpp)
  target_include_directories(kypsnow_maker PRIVATE ${KYPSNOW_PROGRAMS_DIR})
  target_link_libraries(kypsnow_maker PRIVATE kypsnow_card maker_minizip)
  set_target_properties(kypsnow_maker PROPERTIES OUTPUT_NAME kypsnow-maker SUFFIX .js)
  # Small rather than fast: it is loaded whole with the one-file page.
  target_compile_options(kypsnow_maker PRIVATE -Oz)
  target_link_options(kypsnow_maker PRIVATE
    -Oz
    --bind
    -sMODULARIZE=1
    -sEXPORT_NAME=createKypsnowMaker
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_RUNTIME_METHODS=FS
    -sFORCE_FILESYSTEM=1
    -sDISABLE_EXCEPTION_CATCHING=0)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/web_page.cmake)
