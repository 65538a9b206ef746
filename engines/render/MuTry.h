#pragma once

#include <mupdf/fitz.h>

namespace quillby {

// Runs `body` (plain C calls only) inside fz_try; false when MuPDF threw, its message then in
// fz_caught_message. No C++ object may live across fz_try's longjmp, so the try block sits alone
// here and the caller acts on the failure after it.
template <class Body>
bool TryMu(fz_context* ctx, Body& body)
{
    fz_try(ctx)
    {
        body();
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

}  // namespace quillby
