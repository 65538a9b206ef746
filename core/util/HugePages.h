#pragma once

#include <cstddef>

namespace quillby {

// Asks the kernel to back the whole huge pages inside [data, data + bytes) with huge pages before
// anything touches them. Handing out fresh memory a small page at a time costs many times the
// writing of it, most of all in a virtual machine, so a buffer of megabytes that is written through
// once (a texture, a reply, a list read from one) is advised right after it is reserved. Only
// advice: where the kernel has none to give, the buffer is used as it is.
void AdviseHugePages(void* data, std::size_t bytes);

}  // namespace quillby
