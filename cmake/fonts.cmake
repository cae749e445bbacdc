# The emulated video BIOS draws characters with Debian's VGA console faces,
# converted at build time into code page 437 tables.
find_file(KYPSNOW_FONT_8X16 Uni2-VGA16.psf.gz PATHS /usr/share/consolefonts NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(KYPSNOW_FONT_8X8 Uni2-VGA8.psf.gz PATHS /usr/share/consolefonts NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KYPSNOW_FONT_8X16 OR NOT KYPSNOW_FONT_8X8)
  message(FATAL_ERROR "The VGA console fonts are missing: install Debian's console-setup-linux package.")
endif()
find_program(GZIP_PROGRAM gzip REQUIRED)

# A cross build (the web page) cannot run what it builds: it is given the
# native build's converter instead.
set(KYPSNOW_FONT_EMBED "" CACHE FILEPATH "A native font_embed program, for cross builds")
if(KYPSNOW_FONT_EMBED)
  set(KYPSNOW_FONT_EMBED_COMMAND ${KYPSNOW_FONT_EMBED})
else()
  add_executable(font_embed ${PROJECT_SOURCE_DIR}/src/programs/font_embed/font_embed.cpp)
  target_include_directories(font_embed PRIVATE ${PROJECT_SOURCE_DIR}/src/machine)
  target_link_libraries(font_embed PRIVATE kypsnow_program_options kypsnow_outputs)
  set_target_properties(font_embed PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  set(KYPSNOW_FONT_EMBED_COMMAND font_embed)
endif()

set(KYPSNOW_FONT_DIR ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(KYPSNOW_FONT_SOURCE ${KYPSNOW_FONT_DIR}/bios_fonts.cpp)
add_custom_command(
  OUTPUT ${KYPSNOW_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KYPSNOW_FONT_DIR}
  COMMAND ${GZIP_PROGRAM} -dc ${KYPSNOW_FONT_8X16} > ${KYPSNOW_FONT_DIR}/vga8x16.psf
  COMMAND ${GZIP_PROGRAM} -dc ${KYPSNOW_FONT_8X8} > ${KYPSNOW_FONT_DIR}/vga8x8.psf
  COMMAND ${KYPSNOW_FONT_EMBED_COMMAND} ${KYPSNOW_FONT_DIR}/vga8x16.psf ${KYPSNOW_FONT_DIR}/vga8x8.psf ${KYPSNOW_FONT_SOURCE}
  DEPENDS ${KYPSNOW_FONT_EMBED_COMMAND} ${KYPSNOW_FONT_8X16} ${KYPSNOW_FONT_8X8}
  COMMENT "Converting the VGA console fonts"
  VERBATIM)
