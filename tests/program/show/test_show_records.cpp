// The show records' accessors are inline loads of pointers that FreshShowRecords re-points:
// every accessor, the ones declared below the show included, must follow the records in use,
// or a test (and the program) would read one object's train table and another's sections.
#include <gtest/gtest.h>

#include "program/show/anim_wheel.h"
#include "program/show/show_records.h"
#include "program/show_data/display_state.h"
#include "program/show_data/show_state.h"
#include "program/trains/section_table.h"
#include "program/trains/timed_events.h"
#include "program/trains/train_records.h"

namespace {

using yov::ShowRecords;

// Whether every accessor reaches the members of records.
void ExpectAccessorsReach(const ShowRecords& records) {
    EXPECT_EQ(&yov::showState(), &records.Show);
    EXPECT_EQ(&yov::displayState(), &records.Show.Display);
    EXPECT_EQ(&yov::runQueue(), &records.Queue);
    EXPECT_EQ(&yov::trains(), &records.Trains);
    EXPECT_EQ(&yov::animWheel(), &records.Wheel);
    EXPECT_EQ(&yov::sectTable(), &records.Sections);
}

// What every accessor reaches now.
struct Reached {
    const void* show = &yov::showState();
    const void* display = &yov::displayState();
    const void* queue = &yov::runQueue();
    const void* trains = &yov::trains();
    const void* wheel = &yov::animWheel();
    const void* sections = &yov::sectTable();
    bool operator==(const Reached&) const = default;
};

TEST(ShowRecordsInUse, AFreshObjectIsReachedThroughEveryAccessorAndTheOldOneComesBack) {
    const Reached before;
    EXPECT_EQ(before.display, &yov::showState().Display);
    const int32_t keptItem = yov::sectTable().CurItem;
    yov::sectTable().CurItem = 7;
    {
        yov::FreshShowRecords fresh;
        ShowRecords& inUse = fresh.records();
        ASSERT_NE(&yov::sectTable(), before.sections);
        ExpectAccessorsReach(inUse);
        EXPECT_EQ(yov::sectTable().CurItem, 0);
        {
            yov::FreshShowRecords nested;
            ExpectAccessorsReach(nested.records());
        }
        ExpectAccessorsReach(inUse);
    }
    EXPECT_EQ(Reached{}, before);
    EXPECT_EQ(yov::sectTable().CurItem, 7);
    yov::sectTable().CurItem = keptItem;
}

}  // namespace
