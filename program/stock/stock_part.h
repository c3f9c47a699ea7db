// What stock keeps in the Program (program/core/state/program.h): the stock browser's state.
#pragma once

#include "program/core/state/program.h"

namespace yov {

struct StockBrowserState;

struct StockBrowserPart {
    StockBrowserPart();
    ~StockBrowserPart();
    StockBrowserPart(const StockBrowserPart&) = delete;
    StockBrowserPart& operator=(const StockBrowserPart&) = delete;

    std::unique_ptr<StockBrowserState> browser;
};

}  // namespace yov
