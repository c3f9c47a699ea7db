/*
 * Asks the user for one line of text in a small dialog with a wrapped prompt, a line edit, and
 * O.K. and Cancel buttons. ShowInputBox takes the kept box, or a fresh one while the kept box is
 * already showing, then fills it, runs it through ShowModal, and returns the typed text only when
 * O.K. ended it, else an empty string. While the show's frame loop runs, a timer keeps calling
 * frameStep, so frame steps go on while the box waits. Enter and Esc stand for the two buttons,
 * and a file dragged onto the line edit goes through IsOneFileDragged and DropFileName.
 */
#include "program/core/windows/input_box.h"

#include <QPointer>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <memory>

#include "program/core/texts/localize.h"
#include "program/core/windows/box_owner.h"
#include "program/core/state/program_state.h"
#include "program/core/windows/form_icons.h"
#include "program/core/windows/kept_windows.h"
#include "program/core/windows/key_command.h"
#include "program/core/windows/modal.h"
#include "program/core/windows/text_drop.h"
#include "program/core/state/upper_calls.h"
#include "program/core/texts/qt_text.h"

namespace yov {

namespace {

constexpr uint8_t kInputBoxSlot = 69;
constexpr int32_t kInputBoxCallSite = 11901;
constexpr int kDesignedWidthPx = 360;

constexpr uint8_t kFrameLoopRunning = 0x20;  // RunFlags: the show takes frame steps

// True while the kFrameLoopRunning bit of RunFlags is set; it is read afresh at each call, since
// the show may start or stop while the box is open.
bool showRunning() { return (programState().run.RunFlags & kFrameLoopRunning) != 0; }

// Qt's proposed drop action as a plain int, the form in which the drag handlers read it and may
// overwrite it.
int dropEffectOf(const QDropEvent& e) { return static_cast<int>(e.dropAction()); }

}  // namespace

// Builds the widgets and wires the buttons and the timer; the timer is made stopped, and only
// Form_Load or fill start it.
InBoxFrm::InBoxFrm() : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("InBoxFrm"));
    setProperty("Tag", QStringLiteral("INBX"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAcceptDrops(true);
    Text1->installEventFilter(this);
    Command2 = new QPushButton(QStringLiteral("&O.K."), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setProperty("Tag", QStringLiteral("OK"));
    Command2->setDefault(true);
    Command1 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setProperty("Tag", QStringLiteral("ESC"));
    Timer1 = new QTimer(this);
    Timer1->setInterval(kInputBoxStepMs);

    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(Text1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Command2);
    row->addWidget(Command1);
    column->addLayout(row);
    // The width is the designed 360 px; the height comes from the layout's size hint for the
    // widgets just added.
    resize(kDesignedWidthPx, sizeHint().height());

    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void InBoxFrm::Form_Load() {
    LocalizeForm(this);
    SetFormIcon(kInputBoxSlot, this);
    // Runs once for the kept box (keptForm calls it after making one) and once for each extra box
    // ShowInputBox makes.
    if (showRunning()) Timer1->start();
}

void InBoxFrm::Timer1_Timer() {
    // A tick after the show stopped does nothing; the timer itself is stopped only by the buttons,
    // a close or a failed step.
    if (!showRunning()) return;
    try {
        frameStep(kInputBoxCallSite);
    } catch (...) {
        // The step reported its own failure or a stop of the show; the box stays for its
        // answer and stops stepping a show that is ending.
        Timer1->stop();
    }
}

void InBoxFrm::Command2_Click() {
    Timer1->stop();
    // Only this path sets confirmed_ and DialogResult 1; ShowModal set DialogResult to 0 before
    // showing, so Cancel, Esc or closing the window leave 0 and an unconfirmed box.
    confirmed_ = true;
    modalState().DialogResult = 1;
    // Hiding is what ends ShowModal's loop, whose watcher quits on the Hide event.
    hide();
}

void InBoxFrm::Command1_Click() {
    Timer1->stop();
    hide();
}

void InBoxFrm::Form_Activate() { Text1->setFocus(); }

void InBoxFrm::Form_QueryUnload() { Timer1->stop(); }

void InBoxFrm::Text1_OLEDragOver(const QMimeData* data, int& effect) { IsOneFileDragged(data, effect); }

void InBoxFrm::Text1_OLEDragDrop(const QMimeData* data, int& effect, int shift) {
    DropFileName(Text1, data, effect, shift);
}

void InBoxFrm::fill(std::u16string_view prompt, std::u16string_view title, std::u16string_view defaultText) {
    // Reset on each use, since the same kept box may have been confirmed the last time.
    confirmed_ = false;
    Label1->setText(toQString(prompt));
    setWindowTitle(toQString(title));
    Text1->setText(toQString(defaultText));
    // With the default selected, typing replaces it; an empty default leaves nothing to select.
    if (!defaultText.empty()) Text1->selectAll();
    // The box is kept between uses: each showing during a show steps it again, not only
    // the first one.
    if (showRunning()) Timer1->start();
    // Refits the size to the new prompt, which may wrap to a different number of lines.
    adjustSize();
    // Over the window it is asked from (a stock window's Find), not in the screen's middle.
    PlaceOverOwner(this, BoxOwner(this));
}

bool InBoxFrm::event(QEvent* e) {
    // Every activation, not only the first, puts the caret back in the line edit.
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

bool InBoxFrm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Text1) {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            // A DragEnter event is also a QDragMoveEvent, so one cast serves both types.
            auto* drag = static_cast<QDragMoveEvent*>(e);
            int effect = dropEffectOf(*drag);
            // effect starts as the proposed action; IsOneFileDragged may change it, and kDropNone
            // turns the drag away.
            Text1_OLEDragOver(drag->mimeData(), effect);
            if (effect == kDropNone)
                drag->ignore();
            else
                drag->acceptProposedAction();
            // Returning true keeps the event from the line edit, so its own text dropping never
            // runs and only the handlers here decide.
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(e);
            int effect = dropEffectOf(*drop);
            // The drop's Shift, Ctrl and Alt state reaches DropFileName as shiftStateOf's bits.
            Text1_OLEDragDrop(drop->mimeData(), effect, shiftStateOf(drop->modifiers()));
            if (effect == kDropNone)
                drop->ignore();
            else
                drop->acceptProposedAction();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void InBoxFrm::keyPressEvent(QKeyEvent* e) {
    // Enter answers O.K. and Esc Cancel, as the default and cancel buttons of a dialog do.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        // Only an unmodified key or a keypad key counts, so Ctrl+Enter, Alt+Esc and the like go on
        // to the base handler.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            Command2_Click();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            Command1_Click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void InBoxFrm::closeEvent(QCloseEvent* e) {
    // Closing by the title bar only stops the stepping; the close hides the box, which ends the
    // modal loop with confirmed_ still false, just as Cancel does.
    Form_QueryUnload();
    QWidget::closeEvent(e);
}

// The program's kept input box, made and loaded on first use or after the shutdown deleted it.
InBoxFrm* inputBoxForm() { return keptForm(keptWindows().inputBox); }

std::u16string ShowInputBox(std::u16string_view prompt, std::u16string_view title, std::u16string_view defaultText) {
    InBoxFrm* box = inputBoxForm();
    std::unique_ptr<InBoxFrm> second;
    // The kept box may still be showing for an earlier question; instead of refilling it, a
    // separate box is made and loaded, and second deletes it when this call returns.
    if (box->isVisible()) {
        second = std::make_unique<InBoxFrm>();
        second->Form_Load();
        box = second.get();
    }
    box->fill(prompt, title, defaultText);
    const OwnedBox owned(box);
    ShowModal(box);
    // An unconfirmed box answers an empty string, including one that ShowModal never showed
    // because the program is ending.
    if (!box->confirmed()) return {};
    // The text is read before second goes out of scope, so an extra box is still alive here.
    return box->Text1->text().toStdU16String();
}

}  // namespace yov
