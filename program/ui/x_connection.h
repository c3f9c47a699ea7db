// The X display connection Qt holds: null when the program does not run on X (the tests'
// offscreen platform, Wayland).
#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace yov {

inline xcb_connection_t* XConnection() {
    auto* app = qGuiApp;
    if (app == nullptr) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace yov
