// The loops ShowModal (modal.h) runs now, outermost first: the program object's
// (windows_part.h), so that EndModalLoops ends the loops of the program in force.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QEventLoop;

namespace yov {

struct ModalLoops {
    struct Open {
        QPointer<QWidget> window;
        QEventLoop* loop;
    };
    std::vector<Open> open;
};

}  // namespace yov
