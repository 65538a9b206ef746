#pragma once

#include <functional>

class QOpenGLFunctions_1_1;

namespace quillby {

class BookViewModel;
class TGLPage;
class TGlObject;

// Fixed-function OpenGL drawing of the book view model. Needs the view's (compatibility
// profile) context to be current.
class BookViewPainter {
public:
    explicit BookViewPainter(QOpenGLFunctions_1_1& gl) : gl_(gl) { }

    // Clear colour dark grey (0.2), texturing and alpha blending on, no depth test or lighting.
    void Init();
    // x = 0 at the horizontal centre, y growing downwards from the top edge.
    void SetProjection(int width, int height);
    // Clears and draws the four page rows; `afterPaint` runs before the matrix stack is left.
    void Paint(const BookViewModel& model, const std::function<void()>& afterPaint);

private:
    void DrawRow(const BookViewModel& model, const TGLPage& row);
    void DrawQuad(const BookViewModel& model, const TGlObject& quad);

    QOpenGLFunctions_1_1& gl_;
};

}  // namespace quillby
