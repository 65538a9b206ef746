#pragma once

// The C entry points of the two outside reader libraries (libnuvpdfreader.so and
// libnuvmediaviewer.so), shared by the program, the libraries and the test doubles. Texts are
// null-terminated UTF-8. Every entry point returns 0 on success and anything else when it failed;
// no exception ever leaves one.

#include <cstdint>

extern "C" {

// Starts the lite reader on a book and returns; the reader keeps its own window.
using StartReadBookFn = std::int32_t (*)(const char* bookFolder, const char* userName, const char* windowTitle,
                                         const char* bookId, const char* bookIdOffset, const char* databasePath,
                                         std::int32_t pageCount, std::int32_t packSize, std::int32_t pageToOpenAt,
                                         std::int32_t rightToLeft, std::int32_t doublePageMode, std::int32_t colourMode,
                                         const char* token, std::int32_t sync, std::int32_t hasMultimedia,
                                         const char* mediaListUrl);
// Closes the lite reader's window when one is open.
using ClosePdfReaderFn = std::int32_t (*)();
// Opens the multimedia list page at the address.
using StartMediaViewerFn = std::int32_t (*)(const char* address);
// Closes the media viewer when it is open.
using CloseMediaViewerFn = std::int32_t (*)();
}

namespace quillby::readers {

inline constexpr const char* kLiteReaderLibrary = "libnuvpdfreader.so";
inline constexpr const char* kMediaViewerLibrary = "libnuvmediaviewer.so";

inline constexpr const char* kStartReadBook = "start_read_book";
inline constexpr const char* kClosePdfReader = "close_pdf_reader";
inline constexpr const char* kStartMediaViewer = "start_media_viewer";
inline constexpr const char* kCloseMediaViewer = "close_media_viewer";

// What the reader is told when an outside library cannot be loaded or its start fails (UTF-8, the
// two lines joined by one CR).
inline constexpr const char* kLibraryFailedText =
    "ฟังก์ชันการทำงานนี้ต้องการ .NET Framework 4.0 หรือใหม่กว่า กรุณาติดตั้งและลองใหม่ภายหลัง\r"
    "คุณสามารถกลับไปใช้การอ่านในโหมดปกติได้โดยเลือกที่เมนู Settings";

}  // namespace quillby::readers
