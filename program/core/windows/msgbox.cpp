#include "program/core/windows/msgbox.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <QThread>

#include <memory>

#include "program/core/windows/box_owner.h"
#include "program/core/windows/modal.h"
#include "program/core/windows/msgbox_frm.h"
#include "program/core/windows/windows_part.h"

namespace yov {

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
