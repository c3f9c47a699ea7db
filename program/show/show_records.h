// The records of a show, one object: the show state (with the display's record), the run
// queue of timed events, the train table, the animation wheel and the section table.
//
// The program object holds the program's own, each in the part of the layer that declares it
// (show_data, trains, the core's pictures). A test that must start clean again within its
// length puts a fresh set in place with FreshShowRecords, which puts the one before back when
// it ends. Main thread only.
#pragma once

#include <memory>

#include "program/core/pictures/anim_wheel_state.h"
#include "program/show_data/show_state.h"
#include "program/trains/section_table.h"
#include "program/trains/timed_events.h"
#include "program/trains/train_records.h"

namespace yov {

struct ShowRecords {
    ShowState Show;
    RunQueue Queue;
    TrainTable Trains;
    AnimWheelState Wheel;
    SectTableState Sections;
};

class FreshShowRecords {
public:
    FreshShowRecords();
    ~FreshShowRecords();
    FreshShowRecords(const FreshShowRecords&) = delete;
    FreshShowRecords& operator=(const FreshShowRecords&) = delete;

    ShowRecords& records() { return *records_; }

private:
    // Where every accessor of the show records points.
    struct InUse {
        ShowState* show;
        DisplayState* display;
        RunQueue* queue;
        TrainTable* trains;
        AnimWheelState* wheel;
        SectTableState* sections;
    };
    static InUse inUse();
    static void point(const InUse& use);

    std::unique_ptr<ShowRecords> records_;
    InUse previous_;
};

}  // namespace yov
