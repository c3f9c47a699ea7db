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

// Above this many rectangles a frame is left as its bands joined: each rectangle looks at
// every put so far, and a frame's put must stay cheap beside its pixels.
constexpr size_t kMostToJoin = 96;

// Appends r to puts, cut around the puts it overlaps: a box grown by a join may reach over
// rectangles still to come.
void AddOutside(std::vector<Box>& puts, const Box& r) {
    std::vector<Box> pieces{r};
    while (!pieces.empty()) {
        const Box p = pieces.back();
        pieces.pop_back();
        const auto over = std::find_if(puts.begin(), puts.end(), [&](const Box& b) { return b.overlaps(p); });
        if (over == puts.end()) {
            puts.push_back(p);
            continue;
        }
        const Box b = *over;
        // Above, below, then left and right of b within p's rows that b spans.
        if (p.top < b.top) pieces.push_back({p.left, p.top, p.right, b.top});
        if (b.bottom < p.bottom) pieces.push_back({p.left, b.bottom, p.right, p.bottom});
        const int top = std::max(p.top, b.top), bottom = std::min(p.bottom, b.bottom);
        if (p.left < b.left) pieces.push_back({p.left, top, b.left, bottom});
        if (b.right < p.right) pieces.push_back({b.right, top, p.right, bottom});
    }
}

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
        // Top to bottom, each rectangle joins the put whose box grows least by it, when that
        // adds fewer pixels than a put costs; a box that comes to overlap other puts takes them
        // in too, so that the puts stay disjoint, when that still saves more than it adds.
        std::vector<Box> puts;
        std::vector<bool> in;
        for (const Box& r : boxes) {
            size_t best = puts.size();
            qint64 bestAdded = putCost;
            for (size_t k = 0; k < puts.size(); ++k) {
                const qint64 added = puts[k].joined(r).area() - puts[k].area() - r.area();
                if (added < bestAdded) {
                    bestAdded = added;
                    best = k;
                }
            }
            bool joined = false;
            if (best < puts.size()) {
                in.assign(puts.size(), false);
                in[best] = true;
                Box box = puts[best].joined(r);
                qint64 covered = puts[best].area() + r.area();
                qint64 count = 2;
                for (bool grown = true; grown;) {
                    grown = false;
                    for (size_t k = 0; k < puts.size(); ++k) {
                        if (in[k] || !box.overlaps(puts[k])) continue;
                        in[k] = true;
                        box = box.joined(puts[k]);
                        covered += puts[k].area();
                        ++count;
                        grown = true;
                    }
                }
                if (putCost * (count - 1) > box.area() - covered) {
                    size_t kept = 0;
                    for (size_t k = 0; k < puts.size(); ++k) {
                        if (!in[k]) puts[kept++] = puts[k];
                    }
                    puts.resize(kept);
                    puts.push_back(box);
                    joined = true;
                }
            }
            // A rectangle that joins none stands alone, less what a grown box already puts.
            if (!joined) AddOutside(puts, r);
        }
        boxes.swap(puts);
    }
    QList<QRect> rects;
    rects.reserve(static_cast<qsizetype>(boxes.size()));
    for (const Box& b : boxes) rects.push_back(QRect(b.left, b.top, b.right - b.left, b.bottom - b.top));
    return rects;
}

}  // namespace yov
