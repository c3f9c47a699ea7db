/*
 * Keeps the run queue as a tree of timed entries: each has a Parent, a FirstChild, and Next
 * siblings kept sorted by Top. AddTimedEvent links a new entry under its parent and binds it to
 * its train or block record. ReleaseTimedEvent unlinks the entry onto the free list and wakes a
 * parent block waiting for room. FindBandPosition places a height inside a band, between the spans
 * its children occupy, after checking the train limits up the chain that AddActiveCount maintains.
 * FlagEventChain marks a whole subtree as finishing.
 */
#include "program/trains/timed_events.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "program/core/params/param_expr.h"
#include "program/core/windows/utilities.h"
#include "program/trains/show_queues.h"
#include "program/trains/section_table.h"
#include "program/trains/train_records.h"

namespace yov {

namespace {

constexpr int32_t kBandPositionSite = 21003;

// Tells the queue's list helpers which field links siblings and free entries.
int32_t& nextSibling(TimedEvent& ev) { return ev.Next; }

// Train-line bands and entries whose block has no record never count as bottom up.
bool bottomUp(int32_t band) {
    const TimedEvent& ev = runQueue().at(band);
    if (ev.Kind == event_kind::kTrainLine || !SectExists(ev.Target)) return false;
    return (sectRec(ev.Target).Flags & sect_flag::kBottomUp) != 0;
}

// The level is capped by each block's FinishMode and passed down, so a child never finishes more
// strongly than its ancestors allow. The recursion depth and sibling hops are checked by
// checkHops.
void flagChain(int32_t entry, uint8_t level, int32_t depth) {
    RunQueue& q = runQueue();
    q.checkHops(depth);
    const uint8_t kind = q.at(entry).Kind;
    uint8_t effective = level;
    if (kind != event_kind::kTrainLine) {
        const int32_t sect = q.at(entry).Target;
        effective = std::min(level, sectRec(sect).FinishMode);
    }
    int32_t child = q.at(entry).FirstChild;
    for (int32_t hops = 0; child != 0; ++hops) {
        q.checkHops(hops);
        const int32_t next = q.at(child).Next;  // read first: a child's chain may queue and grow
        flagChain(child, effective, depth + 1);
        child = next;
    }
    // Children are handled first, then the block itself is marked; a root entry is neither a block
    // nor a train and is left as is.
    if (kind == event_kind::kSection || kind == event_kind::kScene) {
        MarkSectFinishing(q.at(entry).Target);
        return;
    }
    if (kind != event_kind::kTrainLine) return;
    const int32_t t = q.at(entry).Target;
    TrainRec& train = trains().at(t);
    train.Flags |= train_flag::kFinishing;
    // Below level 3, a train that is regenerating or recomposing loses its first step text. At
    // level 1 or below, it is queued for a step (unless already queued) and ended outright.
    if (effective < 3 && (train.State == train_state::kRegenerate || train.State == train_state::kRecomposing)) {
        train.StepText[0].clear();
    }
    if (effective <= 1) {
        if ((train.Flags & train_flag::kQueued) == 0) QueueObjectStep(t);
        TrainRec& again = trains().at(t);
        again.State = train_state::kRunEnded;
        again.Flags &= ~train_flag::kWaiting;
    }
}

}  // namespace

void ResetRunQueue() {
    RunQueue& q = runQueue();
    q.Count = 0;
    q.FreeHead = 0;
}

int32_t AddTimedEvent(uint8_t kind, int32_t target, int32_t parent, int32_t top, int32_t height) {
    RunQueue& q = runQueue();
    // A parent or train outside their tables is refused before an entry is taken, so that no
    // entry is left out of every list.
    if (kind != event_kind::kRoot) q.at(parent);
    if (kind == event_kind::kTrainLine) trains().at(target);
    const int32_t e = q.take(kRunQueueGrowth, nextSibling);
    TimedEvent& ev = q.at(e);
    ev = TimedEvent{};
    ev.Index = e;
    ev.Top = top;
    ev.Height = height;
    ev.Kind = kind;
    ev.Target = target;
    ev.Parent = kind == event_kind::kRoot ? 0 : parent;
    if (kind == event_kind::kTrainLine) {
        TrainRec& train = trains().at(target);
        train.Event = e;
        train.BandTop = top;
        train.BandHeight = height;
    } else {
        // The block's MaxLines becomes this entry's limit on active trains.
        const int32_t limit = BindSectEvent(target, e, top, height);
        runQueue().at(e).TrainLimit = limit;
    }
    if (kind != event_kind::kRoot) {
        RunQueue& rq = runQueue();
        rq.insertSorted(rq.at(parent).FirstChild, e, nextSibling, [](const TimedEvent& ev) { return ev.Top; });
    }
    return e;
}

void ReleaseTimedEvent(int32_t entry) {
    RunQueue& q = runQueue();
    TimedEvent& ev = q.at(entry);
    // Releasing an entry twice would put it on the free list twice and hand it out twice.
    if (ev.Kind == event_kind::kFree) return;
    const int32_t parent = ev.Parent;
    if (parent != 0) q.unlink(q.at(parent).FirstChild, entry, nextSibling);
    UnqueueDueEvent(entry);
    TimedEvent& freed = q.at(entry);
    freed.Kind = event_kind::kFree;
    freed.Next = q.FreeHead;
    q.FreeHead = entry;
    // Freeing room wakes a parent block that was waiting for it: its state changes and its entry
    // is queued as due.
    if (parent == 0) return;
    const TimedEvent& up = q.at(parent);
    if (up.Kind == event_kind::kFree || up.Kind == event_kind::kTrainLine) return;
    SectRec& waiting = sectRec(up.Target);
    if (waiting.RunState != kSectWaitingForRoom) return;
    waiting.RunState = kSectWoken;
    QueueDueEvent(parent);
}

// Returns kTrainLimitReached if any entry from the band up to the root has reached its TrainLimit.
// It returns kNoRoom if no position fits; otherwise it returns a top coordinate.
int32_t FindBandPosition(int32_t band, int32_t h, std::u16string_view position) {
    RunQueue& q = runQueue();
    int32_t up = band;
    for (int32_t hops = 0; up != 0; ++hops) {
        q.checkHops(hops);
        const TimedEvent& ev = q.at(up);
        if (ev.TrainLimit != 0 && ev.ActiveTrains >= ev.TrainLimit) return kTrainLimitReached;
        up = ev.Parent;
    }
    const TimedEvent& b = q.at(band);
    int64_t count = 0;
    int64_t cursor = b.Top;
    int32_t child = b.FirstChild;
    for (int32_t hops = 0; child != 0; ++hops) {
        q.checkHops(hops);
        const TimedEvent& c = q.at(child);
        // Counts the start positions where h fits. Example: a band with Top 0 and Height 10, one
        // child at 4 of height 2, and h 3. The gap gives 0..1, the rest gives 6..7, so the count
        // is 4.
        const int64_t gap = c.Top - cursor - h;
        if (gap >= 0) count += gap + 1;
        cursor = int64_t{c.Top} + c.Height;
        child = c.Next;
    }
    const int64_t rest = int64_t{b.Top} + b.Height - cursor;
    if (rest >= h) count += rest - h + 1;
    if (count <= 0) return kNoRoom;

    if (position.empty()) {
        // The random draw is walked through the same gaps. In the example, r = 2 skips the first
        // gap's 2 positions and lands at 6 + 0.
        int64_t r = GetRandomIndex(static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)), kBandPositionSite);
        cursor = b.Top;
        child = b.FirstChild;
        for (int32_t hops = 0; child != 0; ++hops) {
            q.checkHops(hops);
            const TimedEvent& c = q.at(child);
            const int64_t gap = c.Top - cursor - h;
            if (gap >= 0) {
                if (r <= gap) break;
                r -= gap + 1;
            }
            cursor = int64_t{c.Top} + c.Height;
            child = c.Next;
        }
        return static_cast<int32_t>(cursor + r);
    }

    // lowest is the largest offset that still fits h. Example: 10 - 3 = 7, so "*" gives 3.
    const int64_t lowest = int64_t{b.Height} - h;
    int64_t offset = 0;
    if (position == u"<" || position == u"^") {
        offset = 0;
    } else if (position == u"*") {
        offset = lowest / 2;
    } else if (position == u">" || position == u"_") {
        offset = lowest;
    } else {
        const double v = paramParser().EvalRelativeValue(position).number();
        // A non-finite value becomes 0; others are clamped to about ±2e9 before rounding, then
        // capped at lowest.
        offset = std::isfinite(v) ? std::llrint(std::clamp(v, -2.0e9, 2.0e9)) : 0;
        if (offset > lowest) offset = lowest;
        // In a block whose vertical coordinates run bottom up a position is a height above its
        // bottom.
        if (bottomUp(band)) offset = std::min(lowest, lowest - offset);
    }
    const TimedEvent& again = q.at(band);
    const int64_t start = again.Top + offset;
    const int64_t end = start + h;
    child = again.FirstChild;
    for (int32_t hops = 0; child != 0; ++hops) {
        q.checkHops(hops);
        const TimedEvent& c = q.at(child);
        // Spans are half-open: a child ending exactly at start does not overlap.
        if (start < int64_t{c.Top} + c.Height && c.Top < end) return kNoRoom;
        child = c.Next;
    }
    return static_cast<int32_t>(start);
}

// Adds delta to the entry and every ancestor up to the root; FindBandPosition compares these
// counts with TrainLimit.
void AddActiveCount(int32_t entry, int32_t delta) {
    RunQueue& q = runQueue();
    for (int32_t hops = 0; entry != 0; ++hops) {
        q.checkHops(hops);
        TimedEvent& ev = q.at(entry);
        ev.ActiveTrains += delta;
        entry = ev.Parent;
    }
}

void FlagEventChain(int32_t entry, uint8_t level) { flagChain(entry, level, 0); }

}  // namespace yov
