#pragma once

extern "C" {
struct fz_context;
struct fz_page;
}

namespace quillby {

// MuPDF keeps the images of a page decoded once drawn, at the reduction it drew them at and for
// the part it drew, and a later drawing of any size takes a finer reduction it finds there in
// place of decoding its own: a page drawn at 1580 pixels and then at 790 would show the 1580
// pixels' image scaled further, not the image as drawing the page alone gives it. Forgetting the
// page's images once it is drawn takes their decoded pixels with them; the next drawing loads
// and decodes them afresh, as a drawing of the page alone does. Images of the page's forms,
// patterns and soft masks included; errors are ignored (the images then stay).
void ForgetDecodedImages(fz_context* ctx, fz_page* page);

}  // namespace quillby
