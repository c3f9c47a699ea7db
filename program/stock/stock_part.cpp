/*
 * Builds the stock part's three owned objects: the browser state, the two recent lists (starting
 * from NamedRecentLists) and the picture box.
 */
#include "program/stock/recent_files.h"
#include "program/stock/stock_browser_state.h"
#include "program/stock/stock_image.h"
#include "program/stock/stock_part.h"

namespace yov {

StockBrowserPart::StockBrowserPart() {
    browser = std::make_unique<StockBrowserState>();
    recentLists = std::make_unique<std::array<RecentList, 2>>(NamedRecentLists());
    picture = std::make_unique<PictureBox>();
}
StockBrowserPart::~StockBrowserPart() = default;

}  // namespace yov
