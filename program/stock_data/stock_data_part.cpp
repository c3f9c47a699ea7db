/*
 * Creates the part's StockState together with the part; the unique_ptr frees it.
 */
#include "program/stock_data/stock_data_part.h"
#include "program/stock_data/stock_state.h"

namespace yov {

StockDataPart::StockDataPart() { stock = std::make_unique<StockState>(); }
StockDataPart::~StockDataPart() = default;

}  // namespace yov
