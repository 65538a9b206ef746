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

# cpp-httplib is header-only; keep its warnings out of ours.
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
add_library(quillby_httplib INTERFACE)
target_include_directories(quillby_httplib SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
target_compile_definitions(quillby_httplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
target_link_libraries(quillby_httplib INTERFACE OpenSSL::SSL OpenSSL::Crypto Threads::Threads)

find_program(SQLITE3_EXECUTABLE sqlite3 REQUIRED)
find_program(MUTOOL_EXECUTABLE mutool)
