// What stock keeps in the program object (program/core/state/program.h): the stock browser's state, the recent files' lists and the picture box of the picture window.
#pragma once

#include <array>
#include "program/core/state/program.h"

namespace yov {

struct StockBrowserState;
struct RecentList;
struct PictureBox;

struct StockBrowserPart : PartRecord {
    StockBrowserPart();
    ~StockBrowserPart();

    std::unique_ptr<StockBrowserState> browser;
    std::unique_ptr<std::array<RecentList, 2>> recentLists;
    std::unique_ptr<PictureBox> picture;
};

}  // namespace yov
