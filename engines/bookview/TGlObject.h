#pragma once

#include "engines/animation/TAnimateThread.h"
#include "engines/animation/TAnimationProperty.h"
#include "engines/bookview/BookTextureSource.h"

namespace quillby {

// The animation driver the view's properties register with, and the clock they read.
struct ViewAnimation {
    TAnimateThread& thread;
    const IAnimationClock& clock = SteadyAnimationClock::Instance();
};

// One textured quad of the book view: a page texture (held with one reference), the page it
// shows and its animated geometry. Drawing is done by the view's painter.
class TGlObject {
public:
    explicit TGlObject(ViewAnimation animation) : geometry(animation.clock) { animation.thread.Register(&geometry); }
    virtual ~TGlObject() = default;
    TGlObject(const TGlObject&) = delete;
    TGlObject& operator=(const TGlObject&) = delete;

    void ReleaseTexture(IBookTextureSource& textures) { texture = textures.Release(texture); }

    ViewTexture* texture = nullptr;
    bool visible = true;
    int page = 0;
    TAnimationProperty geometry;
};

}  // namespace quillby
