// Puts rectangles of a 32-bit picture on an X window without Qt's backing store: from the
// picture's own memory when the X server can map it (MIT-SHM, the memory's file passed over
// the connection), through the connection otherwise. The show window paints this way on X, so
// a frame goes from the show's page to the screen in the server's one copy, where Qt's painting
// first copied it into the window's backing store, a third picture of the screen's size.
// GUI thread only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <mutex>
#include <span>

#include <cstdint>

class QWidget;
struct xcb_connection_t;

namespace yov {

// A picture's rows as the presenter holds them: B, G, R, 0 pixels (Qt's RGB32 order).
struct PutSource {
    const QImage* image = nullptr;
    int memoryFd = -1;  // the rows' memory file from offset 0 (plat::PixelAccess), or -1
    QPoint origin;      // where the picture's top left pixel lies in the window
};

class XWindowPainter {
public:
    // Whether the program runs on an X display whose server can map the program's memory.
    static bool Available();

    explicit XWindowPainter(QWidget* window);
    ~XWindowPainter();
    XWindowPainter(const XWindowPainter&) = delete;
    XWindowPainter& operator=(const XWindowPainter&) = delete;

    // Puts the region's rectangles (the window's pixels) of source on the window. The server
    // reads a picture shared with it after put has returned: awaitRead says when it may be
    // drawn on again. False when the window cannot be painted so (no X window, a visual that
    // is not 24-bit true colour): the caller paints through Qt instead.
    bool put(const PutSource& source, std::span<const QRect> rects);
    bool put(const PutSource& source, const QRegion& region) { return put(source, {region.begin(), region.end()}); }

    // Any thread: returns once the server has read what the last put asked it to read from a
    // shared picture. Asked before the picture is drawn on again, a frame or more later, the
    // answer is most often there already, where put waiting for it cost the show a wake-up a
    // frame.
    void awaitRead();

    // The colour (0x00BBGGRR) the X server fills what it uncovers of the window with before the
    // window paints it: a window that grows shows the scene's colour in its new part at once,
    // not black until the show has made its frame of the new size.
    void setBackground(std::uint32_t rgb);

private:
    void applyBackground();

    bool ready();
    bool attach(int fd, std::size_t bytes);
    void detach();
    // r: the window's pixels, from the picture's at r less origin.
    void putShared(const QImage& image, const QRect& r, QPoint origin);
    void putThroughConnection(const QImage& image, const QRect& r, QPoint origin);

    QWidget* window_;
    xcb_connection_t* connection_ = nullptr;  // once ready
    std::uint32_t xWindow_ = 0;
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
    bool failed_ = false;
    // The attached memory: its file's identity and size, and the segment naming it.
    std::uint32_t segment_ = 0;
    std::uint64_t segmentDevice_ = 0;
    std::uint64_t segmentInode_ = 0;
    std::size_t segmentBytes_ = 0;
    // A memory file the server refused: put through the connection rather than ask again.
    std::uint64_t refusedInode_ = 0;
    std::uint32_t background_ = 0;  // 0x00BBGGRR
    bool hasBackground_ = false;
    // The round trip that followed the last put from shared memory, while nobody waited for
    // its answer.
    std::mutex readMutex_;
    unsigned int unreadSequence_ = 0;
    bool unread_ = false;
};

}  // namespace yov
