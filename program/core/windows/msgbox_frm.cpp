/*
 * Builds and runs the window behind the program's message box: a selectable plain-text label over
 * a fixed set of buttons, of which the style decides which are shown. fill clears the answer, sets
 * the text and title, measures the label and each caption, and hands the measures to layoutMsgBox.
 * It then places the label and the shown buttons by the result, and sizes and centres the window;
 * the caller shows it modally afterwards. A click or a matching letter key goes through Cmd_Click,
 * which stores that button's bit as the answer, copies it into the shared DialogResult and hides
 * the window.
 */
#include "program/core/windows/msgbox_frm.h"

#include <QPointer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QString>

#include <algorithm>

#include "program/core/texts/localize.h"
#include "program/core/windows/context_help.h"
#include "program/core/texts/error_report.h"
#include "program/core/windows/form_icons.h"
#include "program/core/windows/kept_windows.h"
#include "program/core/windows/key_command.h"
#include "program/core/windows/modal.h"
#include "program/core/state/upper_calls.h"
#include "program/core/texts/qt_text.h"

namespace yov {

namespace {

// The & in a caption marks Qt's mnemonic letter; tag becomes the button's Tag property, and key is
// the unshifted letter Form_KeyDown matches.
struct ButtonDesign {
    const char* caption;
    const char* tag;
    int key;  // 0: no key letter
};

// The position here is the button's index, and its answer is 1 << index: Yes answers 1, No 2,
// Retry 16, O.K. 64 and Cancel 128, so reordering changes every answer value.
constexpr ButtonDesign kButtons[msgbox::kButtonCount] = {
    {"&Yes", "YES", 'Y'},    {"&No", "NO", 'N'},      {"Yes to &All", "YALL", 'A'}, {"No to All", "NALL", 0},
    {"&Retry", "RETR", 'R'}, {"&Ignore", "IGN", 'I'}, {"&O.K.", "OK", 'O'},         {"&Cancel", "ESC", 'C'},
};

// Must stay the position of the Cancel entry in kButtons.
constexpr int kCancelIndex = 7;

// 315 twips at the fixed 15 twips per pixel.
constexpr int kButtonHeightPx = 315 / 15;

// Messages wider than the screen wrap instead of running off it.
constexpr int kScreenMarginPx = 60;

// Falls back to the primary screen, then to 1024 when no screen is known at all.
int availableScreenWidth(const QWidget* w) {
    const QScreen* screen = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().width() : 1024;
}

}  // namespace

// Every button is made once here; fill only shows, hides and places them, so each click connection
// lasts as long as the window and passes its captured index i.
MsgBxFrm::MsgBxFrm() : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MsgBxFrm"));
    setProperty("Tag", QStringLiteral("MSGBX"));
    Lab1 = new QLabel(this);
    Lab1->setObjectName(QStringLiteral("Lab1"));
    Lab1->setTextFormat(Qt::PlainText);
    Lab1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (int i = 0; i < msgbox::kButtonCount; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kButtons[i].caption), this);
        b->setObjectName(QStringLiteral("Cmd%1").arg(i));
        b->setProperty("Tag", QString::fromLatin1(kButtons[i].tag));
        b->setAutoDefault(true);  // Enter presses the focused button
        connect(b, &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        Cmd[static_cast<size_t>(i)] = b;
    }
}

// Called after construction and before the first fill; show does this for a second box before
// filling it.
void MsgBxFrm::Form_Load() {
    LocalizeForm(this);
    SetFormIcon(71, this);
}

void MsgBxFrm::Cmd_Click(int index) {
    if (index < 0 || index >= msgbox::kButtonCount) return;
    // One bit per button, e.g. Ignore at index 5 gives 32; the listed indices 0 to 7 all fit the
    // 8-bit DialogResult.
    answer_ = 1 << index;
    modalState().DialogResult = static_cast<uint8_t>(answer_);
    hide();
}

bool MsgBxFrm::Form_KeyDown(int keyCode, int shift) {
    // Shift state times 256 puts any shifted key above 'Y', e.g. Shift+Y is 256 + 89 = 345, so
    // only unshifted letters can press a button and shifted ones go to help.
    const int code = shift * 256 + keyCode;
    if (code >= 'A' && code <= 'Y') {
        for (int i = 0; i < msgbox::kButtonCount; ++i) {
            if (kButtons[i].key != code) continue;
            // A letter whose button is hidden is still taken as handled, so it neither presses
            // anything nor reaches help.
            if (layout_.shown[static_cast<size_t>(i)]) Cmd_Click(i);
            return true;
        }
    }
    try {
        return ShowContextHelp(code, this, 0);
    } catch (...) {
        // Help reaches dialogs, settings and the shell; none of that may unwind into Qt.
        ShowHandledError();
        return true;
    }
}

void MsgBxFrm::keyPressEvent(QKeyEvent* event) {
    const int keyCode = keyCodeOf(event->key(), event->modifiers());
    if (keyCode != 0 && Form_KeyDown(keyCode, shiftStateOf(event->modifiers()))) {
        event->accept();
        return;
    }
    // The Cancel button answers Esc, as a cancel button of a dialog does.
    if (keyCode == 27 && shiftStateOf(event->modifiers()) == 0 && layout_.shown[kCancelIndex]) {
        Cmd_Click(kCancelIndex);
        event->accept();
        return;
    }
    // Whatever neither Form_KeyDown nor the Esc case took gets QWidget's own handling.
    QWidget::keyPressEvent(event);
}

void MsgBxFrm::fill(std::u16string_view text, int32_t style, std::u16string_view title, int32_t helpId) {
    // A box closed without any button, e.g. by its close button, answers 0.
    answer_ = 0;
    QString shown = toQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Wrapping is off while measuring, so sizeHint gives the one-line natural width that decides
    // whether wrapping is needed.
    Lab1->setWordWrap(false);
    Lab1->setText(shown);
    setWindowTitle(toQString(title));
    setProperty(kHelpIdProperty, helpId);

    MsgBoxMeasures m;
    m.style = style;
    // As tall as the style draws a button when that is more than the designed height.
    m.buttonHeight = std::max(kButtonHeightPx, Cmd[0]->sizeHint().height());
    QSize label = Lab1->sizeHint();
    const int widest = availableScreenWidth(this) - kScreenMarginPx;
    // E.g. on a 1920-pixel-wide area, widest is 1860; a 2400-pixel label wraps to 1860 wide with
    // the height heightForWidth gives.
    if (label.width() > widest) {
        Lab1->setWordWrap(true);
        label = QSize(widest, Lab1->heightForWidth(widest));
    }
    m.textWidth = label.width();
    m.labelHeight = label.height();
    const QFontMetrics fm(font());
    for (int i = 0; i < msgbox::kButtonCount; ++i) {
        QPushButton* b = Cmd[static_cast<size_t>(i)];
        // Never narrower than the style draws the caption, so no caption is cut off.
        m.captionWidths[static_cast<size_t>(i)] =
            std::max(fm.horizontalAdvance(b->text()), b->sizeHint().width() - kMsgBoxMargin);
    }
    layout_ = layoutMsgBox(m);

    Lab1->setGeometry(layout_.label.x, layout_.label.y, layout_.label.width, layout_.label.height);
    // The first shown button in kButtons order takes focus and becomes the default, so with Yes
    // and No shown, Enter presses Yes; the others lose any default left from an earlier fill.
    bool focused = false;
    for (int i = 0; i < msgbox::kButtonCount; ++i) {
        QPushButton* b = Cmd[static_cast<size_t>(i)];
        if (!layout_.shown[static_cast<size_t>(i)]) {
            b->hide();
            continue;
        }
        const MsgBoxRect& r = layout_.buttons[static_cast<size_t>(i)];
        b->setGeometry(r.x, r.y, r.width, r.height);
        b->show();
        if (!focused) {
            b->setFocus();
            b->setDefault(true);
            focused = true;
        } else {
            b->setDefault(false);
        }
    }
    setFixedSize(layout_.innerWidth, layout_.innerHeight);
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // E.g. on an area of 1920 by 1040 at the origin, a 400 by 150 box moves to (760, 445).
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

// The one kept box; show makes a separate one only while this one is visible.
MsgBxFrm* msgBoxForm() { return keptForm(keptWindows().messageBox); }

}  // namespace yov
