#include "program/core/windows/msgbox.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <QThread>

#include <memory>

#include "program/core/windows/modal.h"
#include "program/core/windows/msgbox_frm.h"
#include "program/core/windows/windows_part.h"

namespace yov {

namespace {

// A box belongs to the window it is asked from, the modal one or else the active one, as a
// box of the window system has an owner: the window manager keeps it above that window, and
// above all others when that window is kept so (the unlock dialog over a full-screen show).
// Without an owner a box opened under such a window, where nobody could see or answer it.
class OwnedBox {
public:
    explicit OwnedBox(QWidget* box) : box_(box) {
        QWidget* owner = QApplication::activeModalWidget();
        if (owner == nullptr) owner = QApplication::activeWindow();
        if (owner == nullptr || owner == box || !owner->isVisible() || owner->windowHandle() == nullptr) return;
        // The flag first: a changed flag makes the window anew, which would lose its owner.
        onTop_ = owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                 !box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (onTop_) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box->winId();
        if (box->windowHandle() != nullptr) box->windowHandle()->setTransientParent(owner->windowHandle());
    }
    ~OwnedBox() {
        if (box_ == nullptr) return;
        if (box_->windowHandle() != nullptr) box_->windowHandle()->setTransientParent(nullptr);
        if (onTop_) box_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    }
    OwnedBox(const OwnedBox&) = delete;
    OwnedBox& operator=(const OwnedBox&) = delete;

private:
    QPointer<QWidget> box_;
    bool onTop_ = false;
};

}  // namespace

int32_t WindowMsgBox::show(std::u16string_view text, int32_t style, std::u16string_view title, int32_t helpId) {
    // Windows live on the main thread only; a report from elsewhere is written out instead.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return MsgBox::show(text, style, title, helpId);
    // A box asked for while the kept one is open (a timer's report behind a question)
    // gets a window of its own instead of taking over the open one.
    MsgBxFrm* box = msgBoxForm();
    std::unique_ptr<MsgBxFrm> second;
    if (box->isVisible()) {
        second = std::make_unique<MsgBxFrm>();
        second->Form_Load();
        box = second.get();
    }
    box->fill(text, style, title, helpId);
    const OwnedBox owned(box);
    ShowModal(box);
    // The box's own answer, not the shared dialog result: a box nested inside this one
    // may have written that last.
    return box->answer();
}

void UseWindowMsgBox() {
    std::unique_ptr<MsgBox>& box = program().windows->windowMsgBox;
    box = std::make_unique<WindowMsgBox>();
    Installed<MsgBox>() = box.get();
}

}  // namespace yov
