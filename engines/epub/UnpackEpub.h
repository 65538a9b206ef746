#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillby {

// Bounds on what one EPUB container may unpack to; a container beyond them is refused whole.
// The total is bounded twice: absolutely, and relative to the container's own size (books are
// mostly pictures and text, which never shrink a hundredfold; a zip bomb does), with a floor so
// a small container may still hold a few megabytes of text.
inline constexpr std::uint64_t kMaxEpubEntries = 10000;
inline constexpr std::uint64_t kMaxEpubUnpackedBytes = 2ULL * 1024 * 1024 * 1024;
inline constexpr std::uint64_t kMaxEpubExpansion = 100;
inline constexpr std::uint64_t kEpubUnpackedFloorBytes = 8ULL * 1024 * 1024;

// The most a container of `containerBytes` may unpack to.
std::uint64_t EpubUnpackLimit(std::uint64_t containerBytes);

// Makes sure bookFolder + "temp" holds the unpacked container bookFolder + "01.nvbk".
// Nothing happens when the book was unpacked before (temp/META-INF/container.xml exists, in any
// letter case). Every entry is checked first: a name that is absolute, has a drive letter or a
// ".." part, a link or special-file entry, more than kMaxEpubEntries entries or more than
// EpubUnpackLimit in all refuse the container. Harmless habits of zip tools are accepted:
// "./" parts, an entry for "./" itself, and a name stored twice (the last one wins, as unzip
// does). The container is extracted into a staging folder that becomes temp/ only once
// everything was written, so a half-unpacked book never looks unpacked.
// A missing, damaged or refused container ends without an exception: the result says why and the
// caller finds container.xml missing. `stopped` is asked between files and between the chunks of
// one; when it says so the unpacking ends, leaving nothing.
struct UnpackResult {
    enum class Kind {
        Unpacked,  // temp/ holds the book (now or from before)
        Refused,  // missing, damaged, unsafe or beyond the bounds
        NotWritten,  // the disk failed us (full, read-only, I/O error): `reason` is the system's words
        Stopped,
    };
    Kind kind = Kind::Unpacked;
    std::string reason;
};
UnpackResult UnpackEpub(const std::string& bookFolder, const std::function<bool()>& stopped = {});

// Unpacks the EPUB container of a book's folder (without a trailing '/') within the unpacker's
// bounds, on the calling (pool) thread. A refused container goes with anything unpacked of it, so
// the book cannot pass for downloaded and nothing of it stays; after a write error or a stop the
// container stays where it was. `stopped` is asked as UnpackEpub asks it.
UnpackResult UnpackBookContainer(const std::string& bookFolder, const std::function<bool()>& stopped);

// The path of META-INF/container.xml inside an unpacked book folder, matching the folder and file
// names without regard to case (containers made on Windows differ); empty when there is none.
std::string FindContainerXml(const std::string& unpackedFolder);

// The relative path ('/'-separated, "." parts dropped) an entry name may be written to, or none when
// the name is empty, absolute, starts with a drive letter or has a ".." part. Backslashes count
// as separators. A trailing separator marks a folder and is kept. A name of "." parts only ("./")
// gives an empty path: the folder the container is unpacked into.
std::optional<std::string> SafeEntryPath(const std::string& entryName);

}  // namespace quillby
