/*
 * Routes the mouse, drag and drop events of a stock window's controls into the window's input
 * handlers. InstallStockInput attaches a StockInputFilter, owned by the control. For each event
 * the filter asks a hit resolver which row and part a point lands on, then calls the matching
 * MouseDown, MouseUp, MouseMove or Click handler; events it does not take go on to Qt. A control
 * installed with a row number is also recorded in the program-wide per-window box map that
 * StockBoxWidget reads, and it removes itself from that map when destroyed. The drag helpers
 * package entry text and run a blocking copy drag.
 */
#include "program/ui/stock_input_qt.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include "program/core/texts/qt_text.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/error_report.h"
#include "program/core/windows/key_command.h"
#include "program/core/windows/mouse_tracking.h"
#include "program/stock/stock_drag_text.h"
#include "program/stock/stock_input.h"
#include "program/stock/stock_layout.h"
#include "program/stock/stock_window.h"
#include "program/stock/stock_windows_state.h"
#include "program/ui/ui_part.h"

namespace yov {

namespace {

// The per-window box record kept in the program's UI part; registration and lookup both reach it
// through here.
std::unordered_map<const StockWindow*, std::map<int32_t, QPointer<QWidget>>>& boxesByWindow() {
    return program().ui->pictureBoxes->byWindow;
}

// True only when there are URLs and every one is a local file; null data or no URLs gives false,
// and the final emptiness test covers a URL list that is present but empty.
bool hasLocalFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return false;
    for (const QUrl& u : data->urls()) {
        if (!u.isLocalFile()) return false;
    }
    return !data->urls().isEmpty();
}

// Parented to the control, so it is destroyed with it; it handles events of that control alone.
class StockInputFilter : public QObject {
public:
    StockInputFilter(StockWindow& window, QWidget* control, StockHitResolver resolve)
        : QObject(control), window_(window), control_(control), resolve_(std::move(resolve)) {}

protected:
    // An error that abandons a command ends here: nothing may go on into Qt's event delivery.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_) return false;
        try {
            return filter(event);
        } catch (...) {
            ShowHandledError();
            return true;
        }
    }

private:
    bool filter(QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: return press(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonDblClick:
            // The second press of a double click is no press of its own (a Ctrl double click
            // toggles once), and its release opens no second description.
            afterDoubleClick_ = true;
            return true;
        case QEvent::MouseButtonRelease: {
            // The flag is cleared before the release is handled, so a handler that throws cannot
            // leave it set for the next click.
            const bool second = afterDoubleClick_;
            afterDoubleClick_ = false;
            return release(static_cast<QMouseEvent*>(event), second);
        }
        case QEvent::MouseMove: return move(static_cast<QMouseEvent*>(event));
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            // Taken so that the moves over it arrive; each move says whether a drop may come.
            if (LabPic_DropAccepted(e->mimeData()->hasFormat(kStockDragMimeType), hasLocalFiles(e->mimeData())))
                e->acceptProposedAction();
            else
                e->ignore();
            // Consumed whether accepted or not, so the control's own drag handling never runs.
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            // Uses the same resolver as presses, so the drop feedback follows the same rectangles
            // as clicks.
            const StockHit hit = resolve_(e->position().toPoint());
            // Only a row's caption gives feedback; the boxes and category labels refuse.
            if (hit.part == StockPart::Caption &&
                LabPic_DropAccepted(e->mimeData()->hasFormat(kStockDragMimeType), hasLocalFiles(e->mimeData())))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop:
            // The stock windows take no drop.
            event->ignore();
            return true;
        // Every other event goes on to the control unchanged.
        default: return false;
        }
    }

    bool press(QMouseEvent* e) {
        const StockHit hit = resolve_(e->position().toPoint());
        // A cell below 1 means the point hits no shown row, so the press goes on to Qt.
        if (hit.cell < 1) return false;
        const int32_t button = mouseButtonsOf(e->button());
        const int32_t shift = shiftStateOf(e->modifiers());
        switch (hit.part) {
        case StockPart::Box: Box_MouseDown(window_, hit.cell, button, shift, hit.local.x(), hit.local.y()); break;
        case StockPart::Caption: LabPic_MouseDown(window_, hit.cell, button, shift); break;
        case StockPart::SizeLabel: SizeL_MouseDown(window_, hit.cell, button, shift); break;
        case StockPart::Category:
            CatPic_MouseDown(window_, hit.cell, button, shift, hit.local.x(), hit.local.y());
            break;
        // Description mark presses are not consumed: the mark acts on release.
        case StockPart::DescMark:
        case StockPart::None: return false;
        }
        return true;
    }

    bool release(QMouseEvent* e, bool afterDoubleClick) {
        const StockHit hit = resolve_(e->position().toPoint());
        if (hit.cell < 1) return false;
        if (hit.part == StockPart::Box) {
            Box_MouseUp(window_, hit.cell, mouseButtonsOf(e->button()), shiftStateOf(e->modifiers()), hit.local.x(),
                        hit.local.y());
            return true;
        }
        // Only a single left click opens the description; a release that ends a double click or
        // uses another button passes through.
        if (hit.part == StockPart::DescMark && e->button() == Qt::LeftButton && !afterDoubleClick) {
            DescX_Click(window_, hit.cell);
            return true;
        }
        return false;
    }

    bool move(QMouseEvent* e) {
        const StockHit hit = resolve_(e->position().toPoint());
        if (hit.cell < 1) return false;
        // Uses the held buttons (buttons()), not the one that changed, because a move has no
        // single button.
        const int32_t buttons = mouseButtonsOf(e->buttons());
        const int32_t shift = shiftStateOf(e->modifiers());
        if (hit.part == StockPart::Box) Box_MouseMove(window_, hit.cell, buttons, shift, hit.local.x(), hit.local.y());
        if (hit.part == StockPart::Category)
            CatPic_MouseMove(window_, hit.cell, buttons, shift, hit.local.x(), hit.local.y());
        // Never consumes a move, so the control still receives every move event.
        return false;
    }

    StockWindow& window_;
    QWidget* control_;
    StockHitResolver resolve_;
    // Set by a double-click event and read and cleared by the next release.
    bool afterDoubleClick_ = false;
};

bool showsEntry(const StockWindow& w, int32_t cell) {
    // Entry index = scroll value + cell - 1; e.g. scroll value 10 and cell 3 give entry 12, which
    // counts as shown only if cell 3 ≤ CellCount and 12 ≤ StockCount.
    const int32_t e = w.VscrValue() + cell - 1;
    return cell >= 1 && cell <= w.CellCount && e >= 1 && e <= programState().Shared.StockCount;
}

bool inside(const RowRect& r, QPoint p) {
    // Half-open: a point on the right or bottom edge is outside.
    return p.x() >= r.x && p.x() < r.x + r.width && p.y() >= r.y && p.y() < r.y + r.height;
}

}  // namespace

void InstallStockInput(StockWindow& window, QWidget* control, StockHitResolver resolve, int32_t boxCell) {
    if (control == nullptr) return;
    // Only a positive row number registers the control as that row's box; any earlier box for the
    // row is overwritten.
    if (boxCell >= 1) {
        const StockWindow* key = &window;
        StockPictureBoxes& boxes = *program().ui->pictureBoxes;
        boxes.byWindow[key][boxCell] = control;
        // The watch object is the connection's context, so the cleanup stops once the record goes.
        // It removes the row, then the whole window entry when it empties.
        QObject::connect(control, &QObject::destroyed, &boxes.watch, [&boxes, key, boxCell] {
            auto it = boxes.byWindow.find(key);
            if (it == boxes.byWindow.end()) return;
            it->second.erase(boxCell);
            if (it->second.empty()) boxes.byWindow.erase(it);
        });
    }
    // Mouse tracking makes moves arrive with no button held, as the hover handlers need.
    control->setMouseTracking(true);
    control->setAcceptDrops(true);
    control->installEventFilter(new StockInputFilter(window, control, std::move(resolve)));
}

StockHitResolver StockRowsResolver(const StockWindow& window) {
    const StockWindow* w = &window;
    return [w](QPoint p) {
        StockHit hit;
        const StockRowGeometry g(programState().Shared.PictureHeight, stockWindows().Options.InfoColumnWidth);
        // Points above the first row, or a row height below 1, hit nothing.
        if (p.y() < g.top(1) || g.rowHeight < 1) return hit;
        // E.g. top(1) = 4, row height 20 and y = 45 give (45 - 4) / 20 + 1 = 3.
        const int32_t cell = (p.y() - g.top(1)) / g.rowHeight + 1;
        if (!showsEntry(*w, cell)) return hit;
        const StockCell& c = w->Cells[static_cast<size_t>(cell)];
        RowRect category = g.category(cell);
        // The label's width comes from the cell record, not the geometry; it is tested first, so
        // it wins where it overlaps the name.
        category.width = c.CategoryWidth;
        // The category label lies in front where it is wider than the column.
        if (c.CategoryVisible && inside(category, p))
            hit.part = StockPart::Category;
        else if (RowRect name = g.name(cell); c.NameVisible && inside({name.x, name.y, c.NameWidth, name.height}, p))
            hit.part = StockPart::Caption;
        else if (c.SizeVisible && inside(g.size(cell), p))
            hit.part = StockPart::SizeLabel;
        else if (c.DescVisible && !c.DescCaption.empty() && inside(g.description(cell), p))
            hit.part = StockPart::DescMark;
        else
            return hit;
        // Only a hit part sets the row; a point between the parts keeps cell 0.
        hit.cell = cell;
        hit.local = p;
        return hit;
    };
}

StockHitResolver StockBoxResolver(const StockWindow& window, int32_t cell) {
    const StockWindow* w = &window;
    // The row is fixed at creation; the point is not tested, only passed on as local.
    return [w, cell](QPoint p) {
        StockHit hit;
        if (!showsEntry(*w, cell)) return hit;
        hit.cell = cell;
        hit.part = StockPart::Box;
        hit.local = p;
        return hit;
    };
}

QWidget* StockBoxWidget(const StockWindow& window, int32_t cell) {
    const auto it = boxesByWindow().find(&window);
    if (it == boxesByWindow().end()) return nullptr;
    const auto box = it->second.find(cell);
    // The QPointer gives null once the box widget has been deleted, even before its destroyed
    // cleanup runs.
    return box != it->second.end() ? box->second.data() : nullptr;
}

// The caller owns the returned data until it is handed to a drag.
QMimeData* MakeStockDragData(const std::u16string& text) {
    auto* data = new QMimeData;
    const std::string bytes = StockDragBytes(text);
    data->setData(QString::fromLatin1(kStockDragMimeType),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    data->setText(toQString(text));
    return data;
}

void DragFrom(QWidget* source, QMimeData* data) {
    auto* d = new QDrag(source);
    d->setMimeData(data);
    // QDrag takes the data; exec blocks until the drop or cancel.
    d->exec(Qt::CopyAction);
}

}  // namespace yov
