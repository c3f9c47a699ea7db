/*
 * A frameless splash window whose single picture label fills it, with no margins. Enter, Esc or
 * Alt+F4 asks the running show to stop. keyPressEvent turns a Qt key press into a key code and a
 * shift state, Form_KeyDown packs them into one code (shift times 256 plus key), and FCmd matches
 * that code against the three keys.
 */
#include "program/core/windows/splash_frm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "program/core/state/program_state.h"
#include "program/core/windows/key_command.h"
#include "program/core/windows/progress.h"
#include "program/core/state/upper_calls.h"

namespace yov {

namespace {
constexpr int32_t kEnter = 13;
constexpr int32_t kEsc = 27;
constexpr int32_t kAltF4 = kAltBit * 256 + 115;
}  // namespace

SplashFrm::SplashFrm() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SplashFrm"));
    Pic = new QLabel(this);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pic);
    setFocusPolicy(Qt::StrongFocus);
}

// The shift state sits above the low byte, so the code equals kAltF4 only when the shift state is
// exactly kAltBit and the key code is 115; Enter or Esc with any modifier held does not match.
bool SplashFrm::Form_KeyDown(int keyCode, int shift) { return FCmd(shift * 256 + keyCode); }

bool SplashFrm::FCmd(int32_t code) {
    if (code != kEnter && code != kEsc && code != kAltF4) return false;
    // Both flags are set and the beep sounds before returning true, and true makes keyPressEvent
    // accept the key so QWidget never sees it.
    progressDisplay().Suppress = 1;
    programState().run.StopRequest = 1;
    QApplication::beep();
    return true;
}

void SplashFrm::keyPressEvent(QKeyEvent* event) {
    const int keyCode = keyCodeOf(event->key(), event->modifiers());
    // A key with no code (0), or one FCmd does not handle, goes on to QWidget's default handling.
    if (keyCode != 0 && Form_KeyDown(keyCode, shiftStateOf(event->modifiers()))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace yov
