// The rectangles a frame's changed area is put on screen with. Each put is a request the X
// server takes apart, checks and answers on its own, and a frame of many trains changes many
// small, scattered rectangles: the area is put as a handful of larger rectangles instead, where
// joining two costs fewer pixels than the put it saves.
#pragma once

#include <QList>
#include <QRect>
#include <QRegion>

namespace yov {

// What one put costs beyond its pixels, in pixels: two rectangles are put as the one that
// holds both when that adds fewer pixels than this.
inline constexpr qint64 kPutCostPixels = 12 * 1024;

// Rectangles that cover the region, pairwise disjoint, each pixel of the result either in the
// region or added by a join that saved a put. Joined greedily, cheapest first.
QList<QRect> JoinForPut(const QRegion& region, qint64 putCost = kPutCostPixels);

}  // namespace yov
