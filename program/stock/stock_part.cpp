#include "program/stock/stock_browser_state.h"
#include "program/stock/stock_part.h"

namespace yov {

StockBrowserPart::StockBrowserPart() : browser(std::make_unique<StockBrowserState>()) {}
StockBrowserPart::~StockBrowserPart() = default;

}  // namespace yov
