#include "program/core/windows/tip_frm.h"

#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

#include "program/core/windows/kept_windows.h"

namespace yov {

namespace {
constexpr int kBorderPx = 2;
}  // namespace

TipFrm::TipFrm() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TipFrm"));
    setProperty("Tag", QStringLiteral("TIP"));
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    Txt = new QTextEdit(this);
    Txt->setObjectName(QStringLiteral("Txt"));
    Txt->setReadOnly(true);
    Txt->setFrameStyle(0);
    Txt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Txt->setFocusPolicy(Qt::NoFocus);
    Form_Resize();
}

void TipFrm::Form_Resize() {
    Txt->setGeometry(kBorderPx, kBorderPx, width() - 2 * kBorderPx, height() - 2 * kBorderPx);
}

// Measured on the box's own document, margins included: a text measured alone wraps in the
// box and loses its last line.
QSize TipFrm::setTipText(const QString& text, QSize most) {
    Txt->setPlainText(text);
    QTextDocument* doc = Txt->document();
    const int edges = 2 * (kBorderPx + Txt->frameWidth());
    // The ideal width: the size of a box that was never shown is its old width, not the text's.
    doc->setTextWidth(-1);
    const int width = std::min(static_cast<int>(std::ceil(doc->idealWidth())) + edges, most.width());
    doc->setTextWidth(std::max(width - edges, 1));
    const int height = static_cast<int>(std::ceil(doc->size().height())) + edges;
    return {width, std::min(height, most.height())};
}

void TipFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

TipFrm* tipForm() {
    QPointer<TipFrm>& tip = keptWindows().tip;
    if (tip.isNull()) {
        tip = new TipFrm;
        DropKeptWindowsWithApplication();
    }
    return tip;
}

}  // namespace yov
