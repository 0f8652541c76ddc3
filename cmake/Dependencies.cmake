# Every outside library the project links, found once for all targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
# Fontconfig's side of Pango, for the tests that look at the fonts it chose.
pkg_check_modules(PANGOFT2 REQUIRED IMPORTED_TARGET pangoft2)
# Which characters the installed fonts have (Pango finds its fonts through it).
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Thai's character classes, for where its words may end; its dictionary is
# read from libthai's file (libthai-data).
pkg_check_modules(LIBTHAI REQUIRED IMPORTED_TARGET libthai)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
# Web pages are laid out by litehtml, which parses with gumbo (HTML5).
find_package(litehtml REQUIRED)
# Debian's shared-library target names no include folder.
find_path(LITEHTML_INCLUDE_DIR litehtml.h PATH_SUFFIXES litehtml REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# QR codes in camera frames and pictures.
find_package(ZXing REQUIRED)
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
# Debian ships cpp-httplib compiled; its flags (OpenSSL, zlib, brotli) must
# match the library's, so take them from pkg-config.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Dependencies a program may link from the static archives Debian ships
# beside the shared libraries. A program sets the target property
# ZV_STATIC_DEPS to take the archives; libraries and test binaries link the
# shared libraries. The runner does, so that a start maps and relocates
# fewer shared libraries. Where an archive is missing, the shared library
# serves.
function(zv_dependency name shared)
  set(archives)
  foreach(archive ${ARGN})
    find_library(ZV_ARCHIVE_${archive} NAMES lib${archive}.a)
    if(NOT ZV_ARCHIVE_${archive})
      set(archives)
      break()
    endif()
    list(APPEND archives ${ZV_ARCHIVE_${archive}})
  endforeach()
  add_library(${name} INTERFACE)
  if(NOT archives)
    target_link_libraries(${name} INTERFACE ${shared})
    return()
  endif()
  set(static "$<BOOL:$<TARGET_PROPERTY:ZV_STATIC_DEPS>>")
  target_link_libraries(${name} INTERFACE "$<$<NOT:${static}>:${shared}>"
                        "$<${static}:$<LINK_GROUP:RESCAN,${archives}>>")
  # A program's own sources compile with the headers either way.
  target_include_directories(${name} SYSTEM INTERFACE "$<TARGET_PROPERTY:${shared},INTERFACE_INCLUDE_DIRECTORIES>")
  target_compile_options(${name} INTERFACE "$<TARGET_PROPERTY:${shared},INTERFACE_COMPILE_OPTIONS>")
endfunction()
zv_dependency(zv_dep_sqlite SQLite::SQLite3 sqlite3)
zv_dependency(zv_dep_xml2 PkgConfig::LIBXML2 xml2 lzma icuuc icudata)
zv_dependency(zv_dep_icu_uc ICU::uc icuuc icudata)
zv_dependency(zv_dep_icu_i18n ICU::i18n icui18n icuuc icudata)
zv_dependency(zv_dep_litehtml litehtml litehtml gumbo)
zv_dependency(zv_dep_gumbo PkgConfig::GUMBO gumbo)
zv_dependency(zv_dep_minizip PkgConfig::MINIZIP minizip)
zv_dependency(zv_dep_jpeg JPEG::JPEG jpeg)
