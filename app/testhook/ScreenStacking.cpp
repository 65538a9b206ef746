#include "app/testhook/ScreenStacking.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace quillby {
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The deepest window the X server shows at a point of the root window: the server picks each
// child as it picks the one under the pointer, by stacking order and shape.
xcb_window_t DeepestWindowAt(xcb_connection_t* connection, xcb_window_t root, QPoint global)
{
    xcb_window_t at = root;
    for (int depth = 0; depth < 64; ++depth) {
        const xcb_translate_coordinates_cookie_t cookie = xcb_translate_coordinates(
            connection, root, at, static_cast<int16_t>(global.x()), static_cast<int16_t>(global.y()));
        const std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> reply(
            xcb_translate_coordinates_reply(connection, cookie, nullptr));
        if (!reply || reply->child == XCB_WINDOW_NONE)
            break;
        at = reply->child;
    }
    return at;
}

}  // namespace

std::optional<bool> ShownOnScreenAt(const QWidget& widget, QPoint global)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return std::nullopt;
    // A plain widget is drawn into the native window of its nearest native ancestor.
    return DeepestWindowAt(connection, screens.data->root, global) ==
        static_cast<xcb_window_t>(widget.effectiveWinId());
}

}  // namespace quillby
