/*
 * Removes from MuPDF's store the decoded images that a page's resources reach: the walk starts at
 * the page's resources and goes down through forms, patterns and the transparency groups of soft
 * masks, at most kDeepestResources levels. Only each image's store entry goes; the image objects
 * stay in the document. The walk runs inside TryMu, so an error ends it part way and leaves the
 * images not yet reached.
 */
#include "engines/render/MuDecodedImages.h"

#include "engines/render/MuTry.h"

#include <mupdf/pdf.h>

namespace quillby {

namespace {

// Forms nest: this deep is deeper than any page needs.
constexpr int kDeepestResources = 8;

// Only C calls: it runs inside MuPDF's try.
void ForgetIn(fz_context* ctx, pdf_obj* resources, int depth)
{
    // The page's own resources are depth 0. A form that names itself among its resources stops
    // here after eight levels. A missing or non-dictionary Resources ends this branch.
    if (depth > kDeepestResources || !pdf_is_dict(ctx, resources))
        return;
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    for (int i = 0; i < pdf_dict_len(ctx, xobjects); ++i) {
        pdf_obj* xobject = pdf_dict_get_val(ctx, xobjects, i);
        pdf_obj* subtype = pdf_dict_get(ctx, xobject, PDF_NAME(Subtype));
        // The store item is keyed by the image's object and typed by the image drop function, so
        // only a decoded image is removed.
        if (pdf_name_eq(ctx, subtype, PDF_NAME(Image)))
            pdf_remove_item(ctx, fz_drop_image_imp, xobject);
        else if (pdf_name_eq(ctx, subtype, PDF_NAME(Form)))
            ForgetIn(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), depth + 1);
    }
    pdf_obj* patterns = pdf_dict_get(ctx, resources, PDF_NAME(Pattern));
    for (int i = 0; i < pdf_dict_len(ctx, patterns); ++i)
        ForgetIn(ctx, pdf_dict_get(ctx, pdf_dict_get_val(ctx, patterns, i), PDF_NAME(Resources)), depth + 1);
    pdf_obj* states = pdf_dict_get(ctx, resources, PDF_NAME(ExtGState));
    for (int i = 0; i < pdf_dict_len(ctx, states); ++i) {
        // A soft mask draws its group G, whose resources may name further images.
        pdf_obj* group =
            pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_dict_get_val(ctx, states, i), PDF_NAME(SMask)), PDF_NAME(G));
        ForgetIn(ctx, pdf_dict_get(ctx, group, PDF_NAME(Resources)), depth + 1);
    }
}

}  // namespace

void ForgetDecodedImages(fz_context* ctx, fz_page* page)
{
    pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page);
    if (pdfPage == nullptr)
        return;
    // The walk is done by C calls alone, as TryMu requires.
    auto forget = [&] { ForgetIn(ctx, pdf_page_resources(ctx, pdfPage), 0); };
    TryMu(ctx, forget);
}

}  // namespace quillby
