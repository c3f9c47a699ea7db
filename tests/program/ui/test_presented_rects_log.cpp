// The log of presented rectangles that the floor of the show's presentation replays: what is
// written is read back frame by frame, a log cut short keeps its whole frames, and a file
// that is not a log is refused with a reason naming it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "program/ui/presented_rects_log.h"

namespace {

using yov::PresentedRectsLog;

class PresentedRectsLogTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QByteArray bytes(const std::string& file) const {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const std::string& file, const QByteArray& data) const {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QTemporaryDir dir_;
};

TEST_F(PresentedRectsLogTest, WhatIsWrittenIsReadBackFrameByFrame) {
    const std::string file = path("show.rects");
    const uint64_t before = yov::MonotonicNs();
    {
        PresentedRectsLog log(file);
        ASSERT_TRUE(log.isOpen());
        log.add(QSize(1920, 1080), QRegion(QRect(0, 0, 1920, 1080)));
        // Two trains far apart: two strips, not the rows between them.
        log.add(QSize(1920, 1080), QRegion(QRect(10, 100, 300, 40)) + QRegion(QRect(1500, 900, 200, 60)));
        log.add(QSize(800, 600), QRegion(QRect(0, 0, 0, 0)));
    }
    PresentedRectsLog::Contents contents;
    std::string error;
    ASSERT_TRUE(PresentedRectsLog::Read(file, contents, error)) << error;
    EXPECT_GE(contents.originNs, before);
    ASSERT_EQ(contents.frames.size(), 3u);
    EXPECT_EQ(contents.frames[0].window, QSize(1920, 1080));
    EXPECT_EQ(contents.frames[0].rects, std::vector<QRect>{QRect(0, 0, 1920, 1080)});
    EXPECT_EQ(contents.frames[1].rects, (std::vector<QRect>{QRect(10, 100, 300, 40), QRect(1500, 900, 200, 60)}));
    EXPECT_TRUE(contents.frames[2].rects.empty());
    EXPECT_EQ(contents.frames[2].window, QSize(800, 600));
    EXPECT_LE(contents.frames[0].ms, contents.frames[2].ms);

    // A program stopped in the middle of writing a frame: the frames before it stand.
    const QByteArray whole = bytes(file);
    write(path("cut.rects"), whole.left(whole.size() - 20));
    ASSERT_TRUE(PresentedRectsLog::Read(path("cut.rects"), contents, error)) << error;
    EXPECT_EQ(contents.frames.size(), 1u);
}

TEST_F(PresentedRectsLogTest, WhatIsNotALogIsRefusedNamingTheFileAndThePlace) {
    PresentedRectsLog::Contents contents;
    std::string error;
    EXPECT_FALSE(PresentedRectsLog::Read(path("missing.rects"), contents, error));
    EXPECT_NE(error.find("missing.rects"), std::string::npos) << error;

    write(path("other.rects"), QByteArray("GIF89a and more bytes"));
    EXPECT_FALSE(PresentedRectsLog::Read(path("other.rects"), contents, error));
    EXPECT_NE(error.find("other.rects"), std::string::npos) << error;

    // A frame of a 2 x 2 window that claims a million rectangles.
    QByteArray huge("YOVRECT1", 8);
    huge.append(QByteArray(8, '\0'));
    huge.append(QByteArray("\0\0\0\0\2\0\2\0\x40\x42\x0f\0", 12));
    write(path("huge.rects"), huge);
    EXPECT_FALSE(PresentedRectsLog::Read(path("huge.rects"), contents, error));
    EXPECT_NE(error.find("byte 16"), std::string::npos) << error;
    EXPECT_TRUE(contents.frames.empty());
}

}  // namespace
