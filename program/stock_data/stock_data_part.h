// What stock_data keeps in the Program (program/core/state/program.h): the event pump of a stock load.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class StockLoadEvents;

struct StockDataPart {
    StockDataPart();
    ~StockDataPart();
    StockDataPart(const StockDataPart&) = delete;
    StockDataPart& operator=(const StockDataPart&) = delete;

    Seam<StockLoadEvents> loadEvents;
};

}  // namespace yov
