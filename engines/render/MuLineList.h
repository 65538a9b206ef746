#pragma once

#include "engines/render/MuBandMarks.h"

extern "C" {
struct fz_context;
struct fz_page;
struct fz_display_list;
}

namespace quillby {

// A page read once into a MuPDF display list, to be drawn from it band by band; dropped with the
// owner. A PDF text object often holds a whole page of lines, and a band would walk every glyph
// of it; the list holds each line of filled horizontal text as a text of its own, with its own
// bounds, so a band draws only the lines that reach into it. Drawn, the lines give the pixels of
// the whole text: each glyph is painted on its own, in the same order. The marks a band's edge must
// not cut are kept as the list is made.
class MuLineList {
public:
    MuLineList(fz_context* ctx, fz_page* page);  // throws MuError
    ~MuLineList();
    MuLineList(const MuLineList&) = delete;
    MuLineList& operator=(const MuLineList&) = delete;

    fz_display_list* get() const { return list_; }
    const BandMarks& Marks() const { return marks_; }

private:
    fz_context* ctx_;
    fz_display_list* list_ = nullptr;
    BandMarks marks_;
};

}  // namespace quillby
