#pragma once

extern "C" {
struct fz_context;
struct fz_stream;
}

namespace quillby {

// Opens the file at `path` as a MuPDF stream that reads as much at once as its reader asks for
// (at least 64 KB, at most 256 KB), and serves a seek into what it has already read without
// reading it again. MuPDF's own file stream reads 4 KB per call whatever is asked:
// a pack's fonts, hundreds of kilobytes read whole to tell whether they are already loaded, then
// cost hundreds of system calls. Throws through MuPDF (fz_throw) when the file cannot be opened.
fz_stream* OpenMuFileStream(fz_context* ctx, const char* path);

}  // namespace quillby
