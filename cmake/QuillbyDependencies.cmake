find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Iconv REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(pugixml REQUIRED)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets Test Svg
  WebEngineCore WebEngineWidgets)

# MuPDF's pkg-config file is incomplete: the static library needs its third-party parts spelled out.
add_library(quillby_mupdf INTERFACE)
target_link_libraries(quillby_mupdf INTERFACE
  -L/usr/lib mupdf mupdf-third mujs gumbo openjp2 jbig2dec jpeg freetype harfbuzz z m Threads::Threads)

# Debian's cpp-httplib is a compiled library; its pkg-config file carries the defines that must
# match it (OpenSSL, zlib, brotli support).
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(quillby_httplib INTERFACE)
target_link_libraries(quillby_httplib INTERFACE PkgConfig::CPPHTTPLIB OpenSSL::SSL OpenSSL::Crypto Threads::Threads)

find_program(SQLITE3_EXECUTABLE sqlite3 REQUIRED)
find_program(MUTOOL_EXECUTABLE mutool)
