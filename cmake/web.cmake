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

include(${CMAKE_CURRENT_LIST_DIR}/web_page.cmake)
