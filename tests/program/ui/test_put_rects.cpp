// A frame's changed area is put as a handful of rectangles: what is put covers the area, no
// pixel twice, and the pixels added by joining stay below the puts it saved.
#include <gtest/gtest.h>

#include <QRegion>

#include <random>

#include "program/ui/put_rects.h"

namespace {

using yov::JoinForPut;

qint64 Area(const QRect& r) { return qint64{r.width()} * r.height(); }

// The joined rectangles cover the region, overlap nowhere, and add fewer pixels than the
// puts they save cost.
void ExpectSoundJoin(const QRegion& region, const QList<QRect>& joined, qint64 putCost) {
    QRegion covered;
    qint64 sum = 0;
    for (const QRect& r : joined) {
        EXPECT_FALSE(covered.intersects(r)) << "overlapping put";
        covered += r;
        sum += Area(r);
    }
    EXPECT_TRUE(region.subtracted(covered).isEmpty()) << "a changed pixel not put";
    qint64 area = 0;
    for (const QRect& r : region) area += Area(r);
    const qint64 saved = region.rectCount() - joined.size();
    EXPECT_LE(sum - area, putCost * std::max<qint64>(saved, 0));
}

TEST(JoinForPut, AFrameOfManyTrainsIsPutInAHandfulOfRectangles) {
    // Sixty-four vehicles' rectangles on sixteen tracks 40 rows apart, each a train's moving
    // front and the strip it left: the tracks close together join, the sky stays out.
    QRegion frame;
    std::mt19937 random(11);
    for (int i = 0; i < 64; ++i) {
        const int track = i % 16;
        const int x = static_cast<int>(random() % 1600);
        frame += QRect(x, 400 + track * 40, 62, 34);
        frame += QRect(x + 250, 400 + track * 40, 62, 34);
    }
    const QList<QRect> joined = JoinForPut(frame);
    ExpectSoundJoin(frame, joined, yov::kPutCostPixels);
    EXPECT_LT(joined.size() * 4, frame.rectCount());
    for (const QRect& r : joined) EXPECT_GE(r.top(), 400) << "joined into the sky";
}

TEST(JoinForPut, RectanglesFarApartStayApartAndANearOneJoins) {
    const struct {
        const char* name;
        QList<QRect> rects;
        qsizetype expected;
    } cases[] = {
        {"corners of the screen", {QRect(0, 0, 50, 50), QRect(1870, 1030, 50, 50)}, 2},
        {"side by side with a gap", {QRect(0, 0, 60, 30), QRect(70, 0, 60, 30)}, 1},
        {"one above the other", {QRect(100, 100, 60, 30), QRect(100, 140, 60, 30)}, 1},
        {"one alone", {QRect(5, 5, 1, 1)}, 1},
    };
    for (const auto& c : cases) {
        QRegion region;
        for (const QRect& r : c.rects) region += r;
        const QList<QRect> joined = JoinForPut(region);
        EXPECT_EQ(joined.size(), c.expected) << c.name;
        ExpectSoundJoin(region, joined, yov::kPutCostPixels);
    }
    EXPECT_TRUE(JoinForPut(QRegion()).isEmpty());
}

TEST(JoinForPut, RandomFramesStaySound) {
    std::mt19937 random(5);
    for (int frame = 0; frame < 200; ++frame) {
        QRegion region;
        const int count = 1 + static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) {
            region += QRect(static_cast<int>(random() % 1900), static_cast<int>(random() % 1060),
                            1 + static_cast<int>(random() % 300), 1 + static_cast<int>(random() % 60));
        }
        const qint64 cost = 1 + static_cast<qint64>(random() % 40000);
        ExpectSoundJoin(region, JoinForPut(region, cost), cost);
    }
}

}  // namespace
