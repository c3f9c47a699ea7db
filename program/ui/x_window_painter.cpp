/*
 * Puts rectangles of a 32-bit picture on an X window through xcb. Available decides once per
 * process whether the display has MIT-SHM 1.2 (which passes files) over a local socket. ready
 * fetches the connection lazily, checks the window's depth and visual, and makes a GC for it. put
 * then sends the picture either from a shared-memory segment attached from the source's file or as
 * copied rows through the connection. After a shared put it sends a GetInputFocus and keeps that
 * request's sequence under readMutex_; awaitRead collects the reply, which tells that the server
 * has read the memory.
 */
#include "program/ui/x_window_painter.h"

#include <QWidget>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program/ui/x_connection.h"

namespace yov {

namespace {

// A file passes only over a local socket: on a display reached by network the server could not
// map the memory anyway.
bool LocalConnection(xcb_connection_t* c) {
    // The xcb socket counts as local only when getsockname reports an AF_UNIX address.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return ::getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           address.ss_family == AF_UNIX;
}

bool SharedMemoryWithFiles(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
    // Attaching a segment by file descriptor needs SHM 1.2, so version 1.1 counts as unusable.
    if (extension == nullptr || extension->present == 0 || !LocalConnection(c)) return false;
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    const bool files = version != nullptr &&
                       (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
    // A missing reply leaves version null, and free on null does nothing.
    std::free(version);
    return files;
}

// The window's visual stores B, G, R in the low three bytes of 32-bit pixels: the show's own.
bool VisualTakesOurPixels(xcb_connection_t* c, xcb_window_t window, std::uint8_t depth) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (attributes == nullptr) return false;
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);
    const xcb_setup_t* setup = xcb_get_setup(c);
    bool formatFits = false;
    // When several formats have this depth, the last one decides. A fit means 4 bytes per pixel
    // and rows padded to 32 bits only.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        if (f.data->depth == depth) formatFits = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    }
    // With LSB-first byte order and these masks, a pixel 0x00RRGGBB lies in memory as B, G, R, 0,
    // which is Qt's RGB32.
    if (!formatFits || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                // The first visual with a matching id gives the answer.
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
                       v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu;
            }
        }
    }
    return false;
}

}  // namespace

bool XWindowPainter::Available() {
    // The lambda runs once per process, so the answer stays fixed afterwards.
    static const bool available = [] {
        xcb_connection_t* c = XConnection();
        return c != nullptr && SharedMemoryWithFiles(c);
    }();
    return available;
}

XWindowPainter::XWindowPainter(QWidget* window) : window_(window) {}

XWindowPainter::~XWindowPainter() {
    // A painter that was never ready has nothing on the server.
    xcb_connection_t* c = connection_;
    if (c == nullptr) return;
    // Any outstanding reply is collected before the segment is detached and the GC freed.
    awaitRead();
    detach();
    if (gc_ != 0) xcb_free_gc(c, gc_);
    xcb_flush(c);
}

bool XWindowPainter::ready() {
    if (failed_) return false;
    // Qt keeps one connection for the application's life; asking Qt for it costs a lookup of
    // its native interface each time, and a frame puts every 20 ms.
    if (connection_ == nullptr) connection_ = XConnection();
    xcb_connection_t* c = connection_;
    if (c == nullptr) return false;
    // The native window can change under the same widget. A new id drops the old GC and builds one
    // for the new window.
    const auto window = static_cast<xcb_window_t>(window_->winId());
    if (window == xWindow_ && gc_ != 0) return true;
    if (gc_ != 0) xcb_free_gc(c, gc_);
    gc_ = 0;
    xWindow_ = window;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    depth_ = geometry != nullptr ? geometry->depth : 0;
    std::free(geometry);
    // A missing geometry reply gives depth 0, which fails here. failed_ stays set, so every later
    // call returns false at once.
    if ((depth_ != 24 && depth_ != 32) || !VisualTakesOurPixels(c, window, depth_)) {
        failed_ = true;
        return false;
    }
    gc_ = xcb_generate_id(c);
    // With graphics exposures off, requests that use this GC generate no GraphicsExpose or
    // NoExpose events.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    applyBackground();
    return true;
}

void XWindowPainter::setBackground(std::uint32_t rgb) {
    background_ = rgb;
    hasBackground_ = true;
    // Without a GC for the current window, the colour waits for ready to apply it.
    if (gc_ != 0 && static_cast<xcb_window_t>(window_->winId()) == xWindow_) applyBackground();
}

void XWindowPainter::applyBackground() {
    if (!hasBackground_ || connection_ == nullptr || xWindow_ == 0) return;
    // The visual takes 0x00RRGGBB pixels (VisualTakesOurPixels).
    const std::uint32_t pixel = (background_ & 0xFFu) << 16 | (background_ & 0xFF00u) | (background_ >> 16 & 0xFFu);
    xcb_change_window_attributes(connection_, xWindow_, XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(connection_);
}

bool XWindowPainter::attach(int fd, std::size_t bytes) {
    struct stat file {};
    // A file shorter than the picture would have the server refuse every put from it.
    if (::fstat(fd, &file) != 0 || file.st_size < 0 || static_cast<std::size_t>(file.st_size) < bytes) return false;
    const auto inode = static_cast<std::uint64_t>(file.st_ino);
    const auto device = static_cast<std::uint64_t>(file.st_dev);
    // The same file (inode and device) with a picture that fits the attached size keeps its
    // segment. A picture that shrinks keeps it; one that grows past segmentBytes_ is attached
    // again.
    if (segment_ != 0 && inode == segmentInode_ && device == segmentDevice_ && bytes <= segmentBytes_) return true;
    if (inode == refusedInode_) return false;
    detach();
    xcb_connection_t* c = connection_;
    // The connection closes the descriptor it sends: it gets a copy of the bitmap's.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    const std::uint32_t segment = xcb_generate_id(c);
    // The checked request waits one round trip for the server's verdict. The flag 1 attaches
    // read-only.
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_fd_checked(c, segment, copy, 1));
    if (error != nullptr) {
        std::free(error);
        // The refusal is kept, so later puts from this file go through the connection without
        // another round trip.
        refusedInode_ = inode;
        return false;
    }
    segment_ = segment;
    segmentInode_ = inode;
    segmentDevice_ = device;
    // The file's full size is recorded, not bytes, so later smaller pictures from it fit.
    segmentBytes_ = static_cast<std::size_t>(file.st_size);
    return true;
}

void XWindowPainter::detach() {
    if (segment_ == 0) return;
    if (connection_ != nullptr) xcb_shm_detach(connection_, segment_);
    segment_ = 0;
    segmentBytes_ = 0;
}

void XWindowPainter::putShared(const QImage& image, const QRect& r, QPoint origin) {
    // The source width is the whole row in pixels (stride / 4). Source x and y are in picture
    // coordinates, the destination is in window coordinates, and the offset is 0 because the file
    // holds the rows from its start.
    xcb_shm_put_image(connection_, xWindow_, gc_, static_cast<std::uint16_t>(image.bytesPerLine() / 4),
                      static_cast<std::uint16_t>(image.height()), static_cast<std::uint16_t>(r.x() - origin.x()),
                      static_cast<std::uint16_t>(r.y() - origin.y()), static_cast<std::uint16_t>(r.width()),
                      static_cast<std::uint16_t>(r.height()), static_cast<std::int16_t>(r.x()),
                      static_cast<std::int16_t>(r.y()), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
}

void XWindowPainter::putThroughConnection(const QImage& image, const QRect& r, QPoint origin) {
    xcb_connection_t* c = connection_;
    const std::size_t rowBytes = static_cast<std::size_t>(r.width()) * 4;
    // A request holds at most the server's maximum (4-byte units), less its own head.
    const std::size_t most = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
    // At least one row goes per request, even when a row is larger than the limit.
    const int rowsAtOnce = static_cast<int>(std::max<std::size_t>(1, most / rowBytes));
    std::vector<std::uint8_t> rows;
    for (int y = r.top(); y <= r.bottom(); y += rowsAtOnce) {
        const int count = std::min(rowsAtOnce, r.bottom() + 1 - y);
        rows.resize(rowBytes * static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::memcpy(rows.data() + rowBytes * static_cast<std::size_t>(i),
                        image.constScanLine(y + i - origin.y()) + static_cast<std::ptrdiff_t>(r.x() - origin.x()) * 4,
                        rowBytes);
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xWindow_, gc_, static_cast<std::uint16_t>(r.width()),
                      static_cast<std::uint16_t>(count), static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(y),
                      0, depth_, static_cast<std::uint32_t>(rows.size()), rows.data());
    }
}

void XWindowPainter::awaitRead() {
    std::lock_guard lock(readMutex_);
    // With no put awaiting, this returns without a round trip.
    if (!unread_) return;
    unread_ = false;
    // Waits for the reply to the recorded sequence and frees it.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus_cookie_t{unreadSequence_}, nullptr));
}

bool XWindowPainter::put(const PutSource& source, std::span<const QRect> rects) {
    if (source.image == nullptr || !ready()) return false;
    // One round trip outstanding at a time; the one before is long answered by now.
    awaitRead();
    const QImage& image = *source.image;
    // Returns true although nothing is drawn, so the caller does not paint this picture through Qt
    // either.
    if (image.isNull() || image.depth() != 32) return true;
    // Shared memory is used only when the rows carry no padding and the file can be attached.
    // Otherwise each rectangle is copied through the connection.
    const bool shared = source.memoryFd >= 0 && image.bytesPerLine() == image.width() * 4 &&
                        attach(source.memoryFd, static_cast<std::size_t>(image.sizeInBytes()));
    // Rectangles are clipped to where the picture lies in the window. Parts outside it are left as
    // they are.
    const QRect covered(source.origin, image.size());
    for (const QRect& area : rects) {
        const QRect r = area.intersected(covered);
        if (r.isEmpty()) continue;
        if (shared) {
            putShared(image, r, source.origin);
        } else {
            putThroughConnection(image, r, source.origin);
        }
    }
    xcb_connection_t* c = connection_;
    if (shared) {
        // The server reads the memory when it takes the request: the answer to a request sent
        // after it says it has.
        std::lock_guard lock(readMutex_);
        // The server handles requests in order, so the reply to this GetInputFocus arrives only
        // after it has taken the puts above.
        unreadSequence_ = xcb_get_input_focus(c).sequence;
        unread_ = true;
    }
    // Sends the requests without waiting for any reply.
    xcb_flush(c);
    return true;
}

}  // namespace yov
