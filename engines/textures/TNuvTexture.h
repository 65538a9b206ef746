#pragma once

#include <cstdint>

namespace quillby {

// One page texture of the book view. Owned by the texture factory; the view's quads hold it by
// reference count. Plain data, touched on the user-interface thread only.
class TNuvTexture {
public:
    unsigned TextureName = 0;  // 0 until the image has arrived
    double UExtent = 1.0;  // right edge of the page image inside the texture
    double VExtent = 1.0;  // bottom edge
    int RequestedWidth = 0;  // with Page, the key under which the texture is reused
    int RequestedHeight = 0;
    int PageWidth = 0;  // the page's size from the renderer; 0 until known
    int PageHeight = 0;
    int RefCount = 0;
    int Page = 0;  // 0 when no book is open
    unsigned PlaceholderName = 0;  // a thumbnail of the same page shown while TextureName is 0
    bool Thumbnail = false;  // written to and read from the page cache

    // Identity of this texture in render requests (never reused within a process).
    std::uint64_t Id = 0;
    // The last render attempt found no image (pack missing or damaged): retried later,
    // without holding back the pages after it.
    bool WaitingForPack = false;
};

}  // namespace quillby
