// What stock_data keeps in the program object (program/core/state/program.h): the stock and the event pump of a stock load.
#pragma once

#include "program/core/state/program.h"

namespace yov {

struct StockState;
class StockLoadEvents;

struct StockDataPart : PartRecord {
    StockDataPart();
    ~StockDataPart();

    std::unique_ptr<StockState> stock;
    Seam<StockLoadEvents> loadEvents;
};

}  // namespace yov
