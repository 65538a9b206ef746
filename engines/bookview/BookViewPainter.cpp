#include "engines/bookview/BookViewPainter.h"

#include <QOpenGLFunctions_1_1>
#include <algorithm>
#include <cmath>

#include "engines/bookview/BookViewModel.h"

namespace quillby {
namespace {

// A content offset moved to the nearest whole pixel at the zoom.
double WholePixels(double offset, double zoom)
{
    return zoom > 0 ? std::round(offset * zoom) / zoom : offset;
}

}  // namespace

void BookViewPainter::Init()
{
    gl_.glShadeModel(GL_SMOOTH);
    gl_.glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
    gl_.glClearDepth(1.0);
    gl_.glEnable(GL_TEXTURE_2D);
    gl_.glEnable(GL_BLEND);
    gl_.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.glDisable(GL_DEPTH_TEST);
    gl_.glDisable(GL_LIGHTING);
    gl_.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void BookViewPainter::SetProjection(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    gl_.glMatrixMode(GL_PROJECTION);
    gl_.glLoadIdentity();
    gl_.glOrtho(-width / 2.0, width / 2.0, height, 0, -1, 1);
    gl_.glMatrixMode(GL_MODELVIEW);
    gl_.glLoadIdentity();
}

void BookViewPainter::Paint(const BookViewModel& model, const std::function<void()>& afterPaint)
{
    gl_.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl_.glPushMatrix();
    const double zoom = model.Zoom();
    gl_.glScaled(zoom, zoom, zoom);
    // The scroll moves the pages by whole pixels: a page texture made at its fitted size keeps
    // one texel on one pixel (sharp), and a scroll easing out stops changing the picture once it
    // is within half a pixel of its end.
    gl_.glTranslated(WholePixels(model.ScrollPosition().X(), zoom), WholePixels(model.ScrollPosition().Y(), zoom), 0);
    for (int k = 0; k < BookViewModel::kPageRowCount; ++k) {
        gl_.glColor4f(1, 1, 1, 1);
        DrawRow(model, *model.PageRows()[k]);
        gl_.glTranslated(0, model.RowHeight(k) + BookViewModel::kRowGap, 0);
    }
    gl_.glPopMatrix();
    if (afterPaint)
        afterPaint();
    gl_.glFlush();
}

void BookViewPainter::DrawRow(const BookViewModel& model, const TGLPage& row)
{
    if (!row.visible)
        return;
    const IBookTextureSource& textures = model.Textures();
    const int pageCount = model.PageCount();
    const double c = row.LeftShare(textures);
    const double a = row.LeftHeight(textures);
    const double b = row.RightHeight(textures);
    const double rw = row.right.geometry.Width();
    const double qh = row.QuadHeight();
    const double gap = model.SpreadGap();
    const bool rightInBook = row.right.page <= pageCount;
    const bool rightToLeft = model.InvertReadDirection() && row.right.visible;

    // Pages of different heights in a spread are centred on each other.
    const double d = (row.right.visible && a != b && row.left.page > 0 && rightInBook) ? (a - b) / 2.0 : 0.0;

    gl_.glPushMatrix();
    gl_.glTranslated(row.geometry.X(), row.geometry.Y(), 0.1);
    // Right to left: the lower page goes to the right of the higher one, which takes the
    // row's start. The two pages overlap by the spread gap as in left-to-right spreads.
    const double leftOffset = rightToLeft ? (1.0 - c) * rw + gap / 2.0 : 0.0;
    const double rightOffset = rightToLeft ? 0.0 : c * rw + gap / 2.0;

    if (row.left.page >= 1 && row.left.page <= pageCount) {
        gl_.glPushMatrix();
        gl_.glTranslated(leftOffset, std::max(-d, 0.0), 0.01);
        gl_.glScaled(c, a / qh, 1);
        DrawQuad(model, row.left);
        gl_.glPopMatrix();
    }
    if (row.right.visible && rightInBook && row.right.page >= 1) {
        gl_.glPushMatrix();
        gl_.glTranslated(rightOffset, std::max(d, 0.0), 0.01);
        gl_.glScaled(1.0 - c, b / qh, 1);
        DrawQuad(model, row.right);
        gl_.glPopMatrix();
    }
    gl_.glPopMatrix();
}

void BookViewPainter::DrawQuad(const BookViewModel& model, const TGlObject& quad)
{
    if (!quad.visible)
        return;
    unsigned name = 0;
    double u = 1.0;
    double v = 1.0;
    if (quad.texture) {
        const ViewTextureState s = model.Textures().State(quad.texture);
        name = s.textureName != 0 ? s.textureName : s.placeholderName;
        u = s.uExtent;
        v = s.vExtent;
    }
    gl_.glPushMatrix();
    gl_.glGetError();
    // Without an image the quad is a plain white rectangle.
    if (name == 0)
        gl_.glDisable(GL_TEXTURE_2D);
    gl_.glBindTexture(GL_TEXTURE_2D, name);
    gl_.glTranslated(quad.geometry.X(), quad.geometry.Y(), 0);
    const double w = quad.geometry.Width();
    const double h = quad.geometry.Height();
    gl_.glBegin(GL_QUADS);
    gl_.glTexCoord2d(0, 0);
    gl_.glVertex2d(0, 0);
    gl_.glTexCoord2d(0, v);
    gl_.glVertex2d(0, h);
    gl_.glTexCoord2d(u, v);
    gl_.glVertex2d(w, h);
    gl_.glTexCoord2d(u, 0);
    gl_.glVertex2d(w, 0);
    gl_.glEnd();
    if (name == 0)
        gl_.glEnable(GL_TEXTURE_2D);
    gl_.glPopMatrix();
}

}  // namespace quillby
