/*
 * Holds the stock loader's state, runs pending Qt events during a long load, and reports loader
 * messages as a box and a log line.
 */
#include "program/stock_data/stock_state.h"

#include <QCoreApplication>

#include "program/core/texts/error_report.h"
#include "program/core/windows/msgbox.h"

namespace yov {

StockState& stockState() { return *program().stockData->stock; }

void StockLoadEvents::pumpEvents() {
    // Without a Qt application there is no event loop, so nothing runs.
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void ShowStockMessage(const std::u16string& text) {
    ReportError(PendingError{}, 0, text, report_flag::kMessageOnly | report_flag::kAlwaysLog | msgbox::kOk);
}

}  // namespace yov
