#include "engines/render/MuFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <mupdf/fitz.h>

namespace quillby {

namespace {

// Each read is a system call, and copying 64 KB out of the page cache costs little more than 4 KB:
// MuPDF reads objects a byte at a time, mostly close together, and often seeks back to read one
// again, which the buffer then serves.
constexpr std::size_t kLeastRead = 65536;
constexpr std::size_t kBufferBytes = 256 * 1024;

// Allocated by MuPDF (fz_malloc), its fields set by OpenMuFileStream.
struct FileState {
    int fd;
    std::int64_t start;  // file offset of buffer[0]
    std::size_t length;  // bytes of the file held in the buffer
    unsigned char buffer[kBufferBytes];
};

int Next(fz_context* ctx, fz_stream* stm, std::size_t max)
{
    auto* state = static_cast<FileState*>(stm->state);
    // MuPDF's next functions read from stm->pos, the offset just past what was handed out.
    const std::size_t want = std::clamp(max, kLeastRead, kBufferBytes);
    ssize_t n = 0;
    do
        n = ::pread(state->fd, state->buffer, want, stm->pos);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "read error: %s", std::strerror(errno));
    state->start = stm->pos;
    state->length = static_cast<std::size_t>(n);
    stm->rp = state->buffer;
    stm->wp = state->buffer + n;
    stm->pos += n;
    if (n == 0)
        return EOF;
    return *stm->rp++;
}

void Seek(fz_context* ctx, fz_stream* stm, std::int64_t offset, int whence)
{
    auto* state = static_cast<FileState*>(stm->state);
    if (whence == SEEK_END) {
        const off_t end = ::lseek(state->fd, 0, SEEK_END);
        if (end < 0)
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(errno));
        offset += end;
    }
    if (offset < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek before the start of the file");
    // A seek back into what the buffer holds (an object read again, a stream's start after its
    // dictionary) reads nothing.
    if (offset >= state->start && offset <= state->start + static_cast<std::int64_t>(state->length)) {
        stm->rp = state->buffer + (offset - state->start);
        stm->wp = state->buffer + state->length;
        stm->pos = state->start + static_cast<std::int64_t>(state->length);
    } else {
        stm->rp = stm->wp = state->buffer;
        stm->pos = offset;
        state->start = offset;
        state->length = 0;
    }
}

void Drop(fz_context* ctx, void* opaque)
{
    auto* state = static_cast<FileState*>(opaque);
    ::close(state->fd);
    fz_free(ctx, state);
}

}  // namespace

fz_stream* OpenMuFileStream(fz_context* ctx, const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot open %s: %s", path, std::strerror(errno));
    FileState* state = nullptr;
    fz_try(ctx)
    {
        state = static_cast<FileState*>(fz_malloc(ctx, sizeof(FileState)));
    }
    fz_catch(ctx)
    {
        ::close(fd);
        fz_rethrow(ctx);
    }
    state->fd = fd;
    state->start = 0;
    state->length = 0;
    // fz_new_stream drops the state itself when it fails.
    fz_stream* stream = fz_new_stream(ctx, state, Next, Drop);
    stream->seek = Seek;
    return stream;
}

}  // namespace quillby
