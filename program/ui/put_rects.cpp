#include "program/ui/put_rects.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace yov {

namespace {

// Half-open boxes on plain integers: the join runs on every frame.
struct Box {
    int left, top, right, bottom;
    qint64 area() const { return qint64{right - left} * (bottom - top); }
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    Box joined(const Box& o) const {
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
};

// Above this many rectangles a frame is left as its bands joined: the greedy join looks at
// every pair, once a join, and a frame's put must stay cheap beside its pixels.
constexpr size_t kMostToJoin = 96;
constexpr size_t kMostRefused = 16;

}  // namespace

QList<QRect> JoinForPut(const QRegion& region, qint64 putCost) {
    std::vector<Box> boxes;
    boxes.reserve(static_cast<size_t>(region.rectCount()));
    // A region's rectangles come in bands of rows, left to right: neighbours of one band are
    // joined across their gap first, which is what most joins of a frame are.
    for (const QRect& r : region) {
        const Box b{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        if (!boxes.empty()) {
            Box& last = boxes.back();
            if (last.top == b.top && last.bottom == b.bottom &&
                qint64{b.left - last.right} * (b.bottom - b.top) < putCost) {
                last.right = b.right;
                continue;
            }
        }
        boxes.push_back(b);
    }
    if (boxes.size() <= kMostToJoin) {
        // The pair whose box saves most, grown over every rectangle it comes to overlap so that
        // the rectangles stay disjoint; a pair whose grown box saves nothing is not tried again.
        std::vector<std::pair<size_t, size_t>> refused;
        std::vector<bool> in;
        for (;;) {
            qint64 best = 0;
            size_t a = 0, b = 0;
            for (size_t i = 0; i < boxes.size(); ++i) {
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const qint64 saving =
                        putCost - (boxes[i].joined(boxes[j]).area() - boxes[i].area() - boxes[j].area());
                    if (saving <= best) continue;
                    if (std::find(refused.begin(), refused.end(), std::pair(i, j)) != refused.end()) continue;
                    best = saving;
                    a = i;
                    b = j;
                }
            }
            if (best <= 0) break;
            in.assign(boxes.size(), false);
            in[a] = in[b] = true;
            Box box = boxes[a].joined(boxes[b]);
            qint64 covered = boxes[a].area() + boxes[b].area();
            qint64 count = 2;
            for (bool grown = true; grown;) {
                grown = false;
                for (size_t k = 0; k < boxes.size(); ++k) {
                    if (in[k] || !box.overlaps(boxes[k])) continue;
                    in[k] = true;
                    box = box.joined(boxes[k]);
                    covered += boxes[k].area();
                    ++count;
                    grown = true;
                }
            }
            if (putCost * (count - 1) - (box.area() - covered) <= 0) {
                // A frame whose pairs keep growing over others is put as far as it got.
                if (refused.size() >= kMostRefused) break;
                refused.push_back({a, b});
                continue;
            }
            size_t kept = 0;
            for (size_t k = 0; k < boxes.size(); ++k) {
                if (!in[k]) boxes[kept++] = boxes[k];
            }
            boxes.resize(kept);
            boxes.push_back(box);
            refused.clear();  // the indices moved
        }
    }
    QList<QRect> rects;
    rects.reserve(static_cast<qsizetype>(boxes.size()));
    for (const Box& b : boxes) rects.push_back(QRect(b.left, b.top, b.right - b.left, b.bottom - b.top));
    return rects;
}

}  // namespace yov
