#include "program/stock_data/stock_data_part.h"
#include "program/stock_data/stock_state.h"

namespace yov {

StockDataPart::StockDataPart() = default;
StockDataPart::~StockDataPart() = default;

}  // namespace yov
