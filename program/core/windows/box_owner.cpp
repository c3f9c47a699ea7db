/*
 * Finds the window a box should sit over, centres the box on it inside the placement area, and
 * ties the box to that owner for as long as an OwnedBox lives. The tie is the owner's window set
 * as the box's transient parent, plus the stay-on-top flag when the owner has it. The destructor
 * undoes both.
 */
#include "program/core/windows/box_owner.h"

#include <QApplication>
#include <QWindow>

#include <algorithm>

#include "program/core/state/placement_state.h"
#include "program/core/windows/window_placement.h"

namespace yov {

QWidget* BoxOwner(const QWidget* box) {
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr || owner == box) owner = QApplication::activeWindow();
    // The active modal widget comes first, then the active window; neither may be the box itself,
    // hidden, or without a native window.
    if (owner == nullptr || owner == box || !owner->isVisible() || owner->windowHandle() == nullptr) return nullptr;
    return owner;
}

void PlaceOverOwner(QWidget* box, const QWidget* owner) {
    const QRect over = owner != nullptr ? owner->frameGeometry() : QRect();
    const QRect area = PlacementArea(owner != nullptr ? over.center() : QPoint(-1, -1));
    // With the window manager's frame as the box will have it (the last one seen while it
    // has none of its own yet).
    QSize size = box->frameGeometry().size();
    // Equal sizes mean the box has no frame yet, so the last frame margins seen are added.
    if (size == box->size())
        size += QSize(placementState().frame.left() + placementState().frame.right(),
                      placementState().frame.top() + placementState().frame.bottom());
    const QPoint centre = owner != nullptr ? over.center() : area.center();
    // The max keeps the range valid for a box wider than the area, pinning it to the left edge:
    // with an area 1920 wide from 0 and centre 960, an 800-wide box goes to 560 and a 2000-wide
    // box to 0.
    const int left =
        std::clamp(centre.x() - size.width() / 2, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int top =
        std::clamp(centre.y() - size.height() / 2, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    box->move(left, top);
}

OwnedBox::OwnedBox(QWidget* box) : box_(box), owner_(BoxOwner(box)) {
    if (owner_ == nullptr) return;
    // The flag first: a changed flag makes the window anew, which would lose its owner.
    onTop_ = owner_->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
             !box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (onTop_) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // winId creates the native window, so windowHandle is not null when the transient parent is
    // set.
    box->winId();
    if (box->windowHandle() != nullptr) box->windowHandle()->setTransientParent(owner_->windowHandle());
}

OwnedBox::~OwnedBox() {
    if (box_ == nullptr || owner_ == nullptr) return;
    if (box_->windowHandle() != nullptr) box_->windowHandle()->setTransientParent(nullptr);
    if (onTop_) box_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

}  // namespace yov
