// The window a small box (a message, an input) is asked from, and the box kept with it: the
// window manager keeps it above that window, and the box opens over it.
#pragma once

#include <QPointer>
#include <QWidget>

namespace yov {

// The window a box is asked from: the modal one, or else the active one; null when neither is
// shown (or it is the box itself).
QWidget* BoxOwner(const QWidget* box);

// Centres the box over the window, kept inside the placement area of the window's screen; in
// the middle of the area without a window.
void PlaceOverOwner(QWidget* box, const QWidget* owner);

// While it lives, the box belongs to its owner (BoxOwner): it is that window's transient, and
// kept above all windows when that window is. Without an owner a box opened under such a
// window, where nobody could see or answer it.
class OwnedBox {
public:
    explicit OwnedBox(QWidget* box);
    ~OwnedBox();
    OwnedBox(const OwnedBox&) = delete;
    OwnedBox& operator=(const OwnedBox&) = delete;
    QWidget* owner() const { return owner_; }

private:
    QPointer<QWidget> box_;
    QPointer<QWidget> owner_;
    bool onTop_ = false;
};

}  // namespace yov
