# zlib and libpng for the card maker's builder in the page, from Debian's
# source packages of the versions the native build links (run.sh's
# fetch_maker_sources unpacks them into KYPSNOW_MAKER_SOURCES/zlib and
# /libpng1.6), as the targets ZLIB::ZLIB and PNG::PNG that the card library
# links natively. The same zlib gives the card's page the same compressed
# bytes in the page as kypsnow-card writes.
enable_language(C)
set(zlib_dir ${KYPSNOW_MAKER_SOURCES}/zlib)
set(png_dir ${KYPSNOW_MAKER_SOURCES}/libpng1.6)
if(NOT EXISTS ${zlib_dir}/deflate.c OR NOT EXISTS ${png_dir}/png.c)
  message(FATAL_ERROR "KYPSNOW_MAKER_SOURCES (${KYPSNOW_MAKER_SOURCES}) holds no zlib/ and libpng1.6/ sources: "
                      "./run.sh web fetches them")
endif()

add_library(maker_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c ${zlib_dir}/infback.c
  ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c ${zlib_dir}/trees.c ${zlib_dir}/uncompr.c
  ${zlib_dir}/zutil.c)
target_include_directories(maker_zlib SYSTEM PUBLIC ${zlib_dir})
target_compile_options(maker_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS maker_zlib)

# libpng's configuration as its own build writes it by default.
set(png_config_dir ${CMAKE_CURRENT_BINARY_DIR}/maker_png)
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${png_config_dir}/pnglibconf.h COPYONLY)
add_library(maker_png STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c ${png_dir}/pngpread.c
  ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c ${png_dir}/pngrutil.c ${png_dir}/pngset.c
  ${png_dir}/pngtrans.c ${png_dir}/pngwio.c ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(maker_png SYSTEM PUBLIC ${png_dir} ${png_config_dir})
target_compile_definitions(maker_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0)
target_compile_options(maker_png PRIVATE -w)
target_link_libraries(maker_png PUBLIC maker_zlib)
add_library(PNG::PNG ALIAS maker_png)

# minizip, of zlib's sources: the card folder as a zip, written and read.
set(minizip_dir ${zlib_dir}/contrib/minizip)
add_library(maker_minizip STATIC ${minizip_dir}/ioapi.c ${minizip_dir}/zip.c ${minizip_dir}/unzip.c)
target_include_directories(maker_minizip SYSTEM PUBLIC ${minizip_dir})
target_compile_definitions(maker_minizip PRIVATE NOCRYPT NOUNCRYPT IOAPI_NO_64 USE_FILE32API)
target_compile_options(maker_minizip PRIVATE -w)
target_link_libraries(maker_minizip PUBLIC maker_zlib)
