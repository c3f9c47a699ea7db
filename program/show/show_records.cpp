#include "program/show/show_records.h"

namespace yov {

void FreshShowRecords::point(const InUse& use) {
    show_records_detail::currentShow = use.show;
    show_records_detail::currentDisplay = use.display;
    show_records_detail::currentQueue = use.queue;
    show_records_detail::currentTrains = use.trains;
    show_records_detail::currentWheel = use.wheel;
    show_records_detail::currentSections = use.sections;
}

FreshShowRecords::InUse FreshShowRecords::inUse() {
    namespace d = show_records_detail;
    return {d::currentShow, d::currentDisplay, d::currentQueue, d::currentTrains, d::currentWheel, d::currentSections};
}

FreshShowRecords::FreshShowRecords() : records_(std::make_unique<ShowRecords>()), previous_(inUse()) {
    point({&records_->Show, &records_->Show.Display, &records_->Queue, &records_->Trains, &records_->Wheel,
           &records_->Sections});
}

FreshShowRecords::~FreshShowRecords() { point(previous_); }

}  // namespace yov
