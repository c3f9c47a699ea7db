/*
 * Keeps the run-time records of the scene script's blocks in the script's Sections vector. Records
 * above ScriptBlockCount are dynamic copies: they are taken from a free list linked through their
 * Event field, or made by growing the vector, and EndSect hands them back. Every record access
 * goes through sectRec, which calls sync first, so after a fresh read Used and FreeHead start
 * again. PickSectLine and PickPoolLine choose the next script item by sequence mode and leave it
 * in CurItem. A copy keeps its item range and pick state in its template record, found by
 * SectRangeRecord.
 */
#include "program/trains/section_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/number_text.h"
#include "program/core/texts/program_error.h"
#include "program/core/windows/utilities.h"
#include "program/scene/script_reader.h"
#include "program/show_data/show_state.h"
#include "program/trains/timed_events.h"
#include "program/trains/train_start_state.h"

namespace yov {
namespace {

// Site numbers passed to GetRandomIndex, one for each kind of pick.
constexpr int32_t kSequenceSite = 21004;
constexpr int32_t kRandomSite = 21005;
constexpr int32_t kPoolSequenceSite = 21006;
constexpr int32_t kPoolRandomSite = 21007;
// ORed into the macro count when a block's Pattern is expanded in AllocSectRec.
constexpr int32_t kPatternFlag = 0x40000000;
// pickRandom draws up to this many times, looking for an item whose RunMark is 0; if none is
// found, the last draw stands.
constexpr int32_t kRandomDraws = 10;
// Passed as the level to FlagEventChain; flagChain takes the smaller of the level and each block's
// FinishMode, so this lets every block's own FinishMode decide.
constexpr uint8_t kFinishAll = 127;

SectTableState& table() { return sectTable(); }

SceneScript& script() { return scriptReader().S; }

// A fresh read rebuilds the records: the dynamic part starts empty again.
void sync() {
    SectTableState& t = table();
    const int32_t blocks = ScriptBlockCount();
    // Used below the block count means a read added blocks; Used at or above the vector size means
    // the vector shrank. Either way Used is clamped and the free list is dropped. Example:
    // SectionCount 8 with 5 slots gives Used 4.
    if (t.Used < blocks || t.Used >= static_cast<int32_t>(script().Sections.size())) {
        t.Used = std::min<int32_t>(blocks, static_cast<int32_t>(script().Sections.size()) - 1);
        t.FreeHead = 0;
    }
}

// One random-sequence pick over first..last with the cycle state of rec; 0 when no item
// is a candidate.
template <class Rec>
int32_t pickSequence(Rec& rec, int32_t first, int32_t last, int32_t site) {
    const int32_t count = last - first + 1;
    SceneScript& sc = script();
    // A cycle starts when none is left in it: every item in the range becomes unused again.
    if (rec.RemainingInCycle <= 0) {
        rec.RemainingInCycle = count;
        for (int32_t m = first; m <= last; ++m) scriptItem(m).UsedInCycle = 0;
    }
    // The spacing rule: an unused item is a candidate only if it was never picked or was picked at
    // least count/3 picks ago. With 9 items (third 3), an item last picked at counter 5 qualifies
    // again once PickCounter reaches 8. With fewer than 3 items, third is 0 and every unused item
    // qualifies.
    const int32_t third = count / 3;
    std::vector<int32_t>& cand = table().Candidates;
    cand.clear();
    for (int32_t m = first; m <= last; ++m) {
        const ScriptItem& it = sc.Members[static_cast<size_t>(m)];
        if (it.UsedInCycle != 0) continue;
        if (it.LastPick == 0 || int64_t{rec.PickCounter} - it.LastPick >= third) cand.push_back(m);
    }
    if (cand.empty()) return 0;
    // The random index selects one of the gathered candidates, not an item number directly.
    const int32_t item = cand[static_cast<size_t>(GetRandomIndex(static_cast<int32_t>(cand.size()), site))];
    ScriptItem& it = scriptItem(item);
    it.UsedInCycle = 1;
    // PickCounter counts every pick of this record; LastPick stamps the item with that count for
    // the spacing rule above.
    ++rec.PickCounter;
    it.LastPick = rec.PickCounter;
    --rec.RemainingInCycle;
    return item;
}

int32_t pickRandom(int32_t first, int32_t count, int32_t site) {
    int32_t item = first;
    for (int32_t draw = 0; draw < kRandomDraws; ++draw) {
        item = first + GetRandomIndex(count, site);
        if (scriptItem(item).RunMark == 0) break;
    }
    return item;
}

int32_t nextInOrder(int32_t current, int32_t first, int32_t last) {
    // Computed in 64 bits so that INT32_MAX + 1 cannot overflow. Past last, or before first (such
    // as 0 before any pick), it wraps to first. Example with range 5..7: 7 gives 5 and 0 gives 5.
    const int64_t next = int64_t{current} + 1;
    return next < first || next > last ? first : static_cast<int32_t>(next);
}

void markFinishing(int32_t s) { sectRec(s).Flags |= sect_flag::kFinishing; }

}  // namespace

// Throws a subscript error outside 1..Used, so callers need no checks of their own.
SectRec& sectRec(int32_t n) {
    sync();
    std::vector<SectRec>& recs = script().Sections;
    if (n < 1 || n > table().Used || static_cast<size_t>(n) >= recs.size()) {
        throw ProgramError(error_number::kSubscript, u"Section " + decimal(n) + u" out of range");
    }
    return recs[static_cast<size_t>(n)];
}

bool SectExists(int32_t n) {
    sync();
    return n >= 1 && n <= table().Used && static_cast<size_t>(n) < script().Sections.size();
}

int32_t ScriptBlockCount() {
    // Before any read the count stands at 1 with no record behind it.
    const SceneScript& sc = script();
    return std::max(std::min<int32_t>(sc.SectionCount, static_cast<int32_t>(sc.Sections.size()) - 1), 0);
}

ScriptItem& scriptItem(int32_t m) {
    SceneScript& sc = script();
    if (m < 1 || m > sc.MemberCount || static_cast<size_t>(m) >= sc.Members.size()) {
        throw ProgramError(error_number::kSubscript, u"Script item " + decimal(m) + u" out of range");
    }
    return sc.Members[static_cast<size_t>(m)];
}

// Truncating Sections to blocks + 1 drops every dynamic copy. Script blocks lose their in-use and
// finishing marks and their event, and only root blocks restart in kStart.
void ResetSections() {
    SceneScript& sc = script();
    SectTableState& t = table();
    const int32_t blocks = std::min<int32_t>(sc.SectionCount, static_cast<int32_t>(sc.Sections.size()) - 1);
    sc.Sections.resize(static_cast<size_t>(std::max(blocks, 0)) + 1);
    t.Used = std::max(blocks, 0);
    t.FreeHead = 0;
    // An item picked in an earlier pass may belong to another script's items.
    t.CurItem = 0;
    for (int32_t i = 1; i <= blocks; ++i) {
        SectRec& r = sc.Sections[static_cast<size_t>(i)];
        r.Flags &= ~(sect_flag::kFinishing | sect_flag::kInUse);
        r.Event = 0;
        r.RunState = r.Type == sect_type::kRoot ? sect_state::kStart : sect_state::kIdle;
        r.RemainingInCycle = 0;
        r.PickCounter = 0;
    }
    // The new scene picks afresh: a random sequence that the last scene was in the middle of
    // went on over the new one, so a block picked just before the display was made anew (a
    // window resized) counted as picked in the cycle and was never started again, and the
    // block picked in its place found its band taken and left its parent waiting for good.
    const int32_t members = std::min<int32_t>(sc.MemberCount, static_cast<int32_t>(sc.Members.size()) - 1);
    for (int32_t m = 1; m <= members; ++m) {
        ScriptItem& it = sc.Members[static_cast<size_t>(m)];
        it.RunMark = 0;
        it.LastPick = 0;
        it.UsedInCycle = 0;
        it.Picked = 0;
        it.InUse = 0;
    }
    const int32_t pools = std::min<int32_t>(sc.PoolCount, static_cast<int32_t>(sc.Pools.size()) - 1);
    for (int32_t p = 1; p <= pools; ++p) {
        sc.Pools[static_cast<size_t>(p)].RemainingInCycle = 0;
        sc.Pools[static_cast<size_t>(p)].PickCounter = 0;
    }
}

// Returns 0 without throwing for a block outside the table. MaxLines comes back as the entry's
// TrainLimit in AddTimedEvent.
int32_t BindSectEvent(int32_t sect, int32_t entry, int32_t top, int32_t height) {
    // A display made before any script was read has a root band but no root block.
    sync();
    if (sect < 1 || sect > table().Used) return 0;
    SectRec& r = sectRec(sect);
    r.Event = entry;
    r.Top = top;
    r.Height = height;
    return r.MaxLines;
}

void MarkSectFinishing(int32_t sect) { markFinishing(sect); }

LineSection LineSectionOf(int32_t sect) {
    const SectRec& r = sectRec(sect);
    LineSection l;
    l.Index = sect;
    l.Event = r.Event;
    l.Left = r.Left;
    l.Top = r.Top;
    l.Width = r.Width;
    l.Height = r.Height;
    l.X = r.XText;
    l.DX = r.DXText;
    l.DY = r.DYText;
    l.DirectionText = r.Direction;
    l.Above = r.LayerAbove;
    l.Vehicle = r.VehicleHeight;
    l.Below = r.LayerBelow;
    // Only the paint-at-set-up bits of the block's flags reach the line.
    l.Flags = r.Flags & kSectPaintAtSetUp;
    l.Way = r.Way;
    l.PointText = r.Waypoints;
    l.BgText = r.Background;
    l.BgLine = r.BackgroundOwner;
    l.FgText = r.Foreground;
    l.FgLine = r.ForegroundOwner;
    l.TgText = r.TempBackground;
    l.TgLine = r.TempBackgroundOwner;
    return l;
}

// Only Left, Width and Height are written back; Top stays as BindSectEvent set it.
void StoreLineArea(int32_t sect, const LineSection& line) {
    SectRec& r = sectRec(sect);
    r.Left = line.Left;
    r.Width = line.Width;
    r.Height = line.Height;
}

void ResetSectRun(int32_t sect) {
    const int32_t perSecond = showState().TicksPerSecond;
    SectRec& r = sectRec(sect);
    r.RepeatsLeft = r.LimitCount;
    // LimitTime is in seconds. Example: 2.5 s at 50 ticks per second gives 125 ticks, clamped to
    // the int32 range.
    r.WaitTicks = plat::clampToInt32(static_cast<double>(r.LimitTime) * perSecond);
    r.Flags &= ~sect_flag::kFinishing;
}

// A block not in use runs on its own record. Otherwise it gets a free copy (popped from FreeHead)
// or a new record past Used. The vector grows by kSectCopyGrowth beyond n when full.
int32_t AllocSectRec(int32_t block, int32_t caller) {
    int32_t n = block;
    if ((sectRec(block).Flags & sect_flag::kInUse) != 0) {
        SectTableState& t = table();
        if (t.FreeHead != 0) {
            n = t.FreeHead;
            t.FreeHead = sectRec(n).Event;
        } else {
            std::vector<SectRec>& recs = script().Sections;
            n = t.Used + 1;
            if (static_cast<size_t>(n) >= recs.size()) recs.resize(static_cast<size_t>(n) + kSectCopyGrowth);
            t.Used = n;
        }
        // The template is read after any resize, since growing the vector moves the records. The
        // copy takes every field of the block, then gets its own number, its template link and no
        // event or origin.
        SectRec copy = sectRec(block);
        copy.Number = n;
        copy.Template = block;
        copy.Event = 0;
        copy.Origin = 0;
        sectRec(n) = std::move(copy);
    }
    SectRec& r = sectRec(n);
    // The block that runs it: a path's limits count against the scene record that started it.
    r.Parent = caller;
    r.Flags |= sect_flag::kInUse;
    if (!r.Pattern.empty()) {
        const std::u16string pattern = r.Pattern;
        const std::u16string all = paramTable().ExpandText(pattern, programState().Shared.MacroCount | kPatternFlag);
        // Expansions gets a trailing comma unless the expansion is empty.
        sectRec(n).Expansions = all.empty() ? std::u16string() : all + u",";
    }
    return n;
}

// Script blocks only lose their in-use mark. Records above ScriptBlockCount are also pushed onto
// the free list, and their Event field becomes the link.
void EndSect(int32_t sect) {
    SectRec& r = sectRec(sect);
    r.Flags &= ~sect_flag::kInUse;
    if (sect > ScriptBlockCount()) {
        SectTableState& t = table();
        r.Event = t.FreeHead;
        t.FreeHead = sect;
        r.RunState = sect_state::kFreeCopy;
    }
}

// The range comes from the template record, so all copies of a block share its item range and pick
// position.
int32_t PickSectLine(int32_t s) {
    const int32_t range = SectRangeRecord(s);
    const int32_t first = sectRec(range).First;
    const int32_t last = sectRec(range).LastPlain;
    const int64_t count = int64_t{last} - first + 1;
    if (count < 1) {
        markFinishing(s);
        return 0;
    }
    // ResetSectRun sets RepeatsLeft to LimitCount. With a limit of 3, the picks pass at 2, 1 and
    // 0, and the fourth drops to -1 and finishes the block.
    if (sectRec(s).LimitCount != 0 && --sectRec(s).RepeatsLeft < 0) {
        markFinishing(s);
        return 0;
    }
    if (sectRec(s).Type == sect_type::kPath) {
        const int32_t parent = sectRec(s).Parent;
        // A path also uses up its parent's repeats. When they run out, the parent's event chain is
        // flagged to finish, but this path still goes on to pick its item.
        if (parent >= 1 && sectRec(parent).LimitCount != 0 && --sectRec(parent).RepeatsLeft < 0) {
            const int32_t event = sectRec(parent).Event;
            if (runQueue().valid(event)) FlagEventChain(event, kFinishAll);
        }
    }
    int32_t item = 0;
    switch (sectRec(s).SequenceMode) {
    case 1:
    // Modes 1 and 2 step in order, mode 3 is the no-repeat random sequence, mode 4 is random
    // avoiding marked items, and any other mode reuses the item last picked by any block.
    case 2: item = nextInOrder(sectRec(range).CurrentLine, first, last); break;
    case 3:
        item = pickSequence(sectRec(range), first, last, kSequenceSite);
        if (item == 0) {
            markFinishing(s);
            return 0;
        }
        break;
    case 4: item = pickRandom(first, static_cast<int32_t>(count), kRandomSite); break;
    default: item = table().CurItem; break;
    }
    // Stored both in the range record, which drives the next in-order step, and in the block
    // itself.
    sectRec(range).CurrentLine = item;
    sectRec(s).CurrentLine = item;
    table().CurItem = item;
    return item;
}

int32_t PickPoolLine(int32_t pool) {
    SceneScript& sc = script();
    if (pool < 1 || pool > sc.PoolCount || static_cast<size_t>(pool) >= sc.Pools.size()) {
        throw ProgramError(error_number::kSubscript, u"Pool " + decimal(pool) + u" out of range");
    }
    PoolEntry& p = sc.Pools[static_cast<size_t>(pool)];
    const int64_t count = int64_t{p.Last} - p.First + 1;
    // A pool whose range is empty or reaches outside the member table yields 0 instead of
    // throwing.
    if (count < 1 || p.First < 1 || p.Last > sc.MemberCount) return 0;
    int32_t item = 0;
    switch (p.SequenceMode) {
    case 1:
    case 2: item = nextInOrder(p.Current, p.First, p.Last); break;
    case 3:
        item = pickSequence(p, p.First, p.Last, kPoolSequenceSite);
        if (item == 0) {
            // A pool never runs dry: a new cycle always has a candidate.
            p.RemainingInCycle = 0;
            item = pickSequence(p, p.First, p.Last, kPoolSequenceSite);
        }
        break;
    case 4: item = pickRandom(p.First, static_cast<int32_t>(count), kPoolRandomSite); break;
    default: item = table().CurItem; break;
    }
    p.Current = item;
    table().CurItem = item;
    // The train start's current line follows the pool pick.
    trainStart().CurLine = item;
    return item;
}

int32_t SectRangeRecord(int32_t s) {
    const SectRec& r = sectRec(s);
    // Only a dynamic copy with a template redirects; a script block is its own range record.
    return s > ScriptBlockCount() && r.Template != 0 ? r.Template : s;
}

}  // namespace yov
