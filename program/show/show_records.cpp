/*
 * Swaps the program's show records for a fresh set while a FreshShowRecords lives: the constructor
 * notes the six pointers in use and points them at its own set, and the destructor points them
 * back, so nested instances must end in reverse order.
 */
#include "program/show/show_records.h"

namespace yov {

void FreshShowRecords::point(const InUse& use) {
    Program& p = program();
    p.showData->show.current = use.show;
    p.showData->display = use.display;
    p.trains->queue.current = use.queue;
    p.trains->trains.current = use.trains;
    p.pictures->wheel.current = use.wheel;
    p.trains->sections.current = use.sections;
}

FreshShowRecords::InUse FreshShowRecords::inUse() {
    Program& p = program();
    return {p.showData->show.current, p.showData->display,       p.trains->queue.current,
            p.trains->trains.current, p.pictures->wheel.current, p.trains->sections.current};
}

// previous_ is captured in the initializer list, before the body repoints the accessors.
FreshShowRecords::FreshShowRecords() : records_(std::make_unique<ShowRecords>()), previous_(inUse()) {
    point({&records_->Show, &records_->Show.Display, &records_->Queue, &records_->Trains, &records_->Wheel,
           &records_->Sections});
}

FreshShowRecords::~FreshShowRecords() { point(previous_); }

}  // namespace yov
