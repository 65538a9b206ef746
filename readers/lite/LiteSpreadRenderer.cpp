/*
 * Renders a row of book pages into one image on a worker thread and hands it back through a
 * callback. Request overwrites a single pending slot under mutex_ and wakes the thread. Run takes
 * that request, clears the slot, renders with a renderer made on the thread itself, and calls
 * deliver_ with the request's serial. The stop flag is checked before the slot, so a request still
 * waiting when the destructor runs is dropped.
 */
#include "readers/lite/LiteSpreadRenderer.h"

#include <QPainter>
#include <algorithm>

#include "engines/render/TMuRenderer.h"
#include "engines/textures/Bitmap32.h"
#include "engines/textures/ColourFilters.h"

namespace quillby::lite {

namespace {

constexpr int kGap = 8;

// Each page fitted into its share of the width and the whole height, the spread centred; a page
// that cannot be rendered leaves its share empty.
QImage RenderSpread(TMuRenderer& renderer, const SpreadRequest& request)
{
    QImage spread(request.area, QImage::Format_ARGB32_Premultiplied);
    spread.fill(Qt::transparent);
    if (request.area.isEmpty() || request.pages.empty())
        return spread;
    const int count = static_cast<int>(request.pages.size());
    // Width each page may use once the gaps are taken out; for an area 1000 wide and two pages,
    // (1000 − 8) / 2 = 496.
    const int share = (request.area.width() - kGap * (count - 1)) / count;
    std::vector<QImage> images;
    int total = 0;
    for (int page : request.pages) {
        const PageExtent extent = renderer.PageSize(page);
        QImage image;
        if (extent.width > 0 && extent.height > 0) {
            // The smaller ratio wins, so the page fits both its share and the full height. A 600 x
            // 800 page in 496 x 700 gets min(0.827, 0.875), which gives 496 x 661.
            const double scale = std::min(static_cast<double>(share) / extent.width,
                                          static_cast<double>(request.area.height()) / extent.height);
            const int w = std::max(1, static_cast<int>(extent.width * scale));
            const int h = std::max(1, static_cast<int>(extent.height * scale));
            Bitmap32 bitmap;
            if (renderer.RenderPage(page, w, h, bitmap)) {
                ApplyColourMode(bitmap, request.colourMode);
                // A QImage built on bitmap's buffer does not own it, and bitmap is destroyed at
                // the end of this block, hence the copy().
                image = QImage(bitmap.pixels.data(), bitmap.width, bitmap.height,
                               static_cast<qsizetype>(bitmap.RowBytes()), QImage::Format_RGBA8888)
                            .copy();
            }
        }
        // A page that failed still takes a full share, so the pages after it keep their places.
        total += image.isNull() ? share : image.width();
        images.push_back(image);
    }
    total += kGap * (count - 1);
    QPainter painter(&spread);
    // Centres the row; 496 + 8 + 496 = 1000 gives x = 0.
    int x = (request.area.width() - total) / 2;
    for (const QImage& image : images) {
        if (image.isNull()) {
            x += share + kGap;
            continue;
        }
        painter.drawImage(x, (request.area.height() - image.height()) / 2, image);
        x += image.width() + kGap;
    }
    return spread;
}

}  // namespace

// thread_ is the last member, so everything Run touches is built before the thread starts.
LiteSpreadRenderer::LiteSpreadRenderer(LiteBookFiles files, Deliver deliver)
    : files_(std::move(files)), deliver_(std::move(deliver)), thread_([this] { Run(); })
{ }

LiteSpreadRenderer::~LiteSpreadRenderer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LiteSpreadRenderer::Request(SpreadRequest request)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(request);
    }
    wake_.notify_one();
}

void LiteSpreadRenderer::Run()
{
    // MuPDF's context belongs to the thread that uses it: made, used and dropped here.
    TMuRenderer renderer;
    renderer.Open(files_.bookId, files_.pageCount, files_.packSize, files_.bookFolder, files_.rightToLeft);
    for (;;) {
        SpreadRequest request;
        {
            std::unique_lock lock(mutex_);
            // The predicate also catches a request made before the thread first waits.
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_)
                return;
            request = std::move(*pending_);
            pending_.reset();
        }
        // Rendering and delivery run without the lock, so Request never waits for a render.
        deliver_(request.serial, RenderSpread(renderer, request));
    }
}

}  // namespace quillby::lite
