/*
 * Implements the table of window operations the engine calls for menus, popups, window hooks and
 * screen metrics, on top of Qt. Menus are QMenus kept in menus_ under integer handles; each item
 * is a QAction whose data holds the command identifier and whose engine state flags sit in a
 * dynamic property. A menu-bar handle becomes a QMenuBar for each window in bars_, built from that
 * hidden menu's actions. Showing and hiding popups is counted, so that enter-loop, init-popup and
 * exit-loop messages reach the window found by currentOwner. windowOps() creates one instance
 * lazily under the application and installs the table, and UseQtWindowSystem passes the lookups to
 * the core.
 */
#include "program/ui/window_ops_qt.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "program/core/binding/engine_binding.h"
#include "program/core/startup/foreign_window_mode.h"
#include "program/core/windows/mnemonics.h"
#include "program/core/state/window_system.h"
#include "program/ui/foreign_window.h"
#include "program/ui/form_hook.h"
#include "program/ui/ui_part.h"

namespace yov {
namespace {

// The context is the object stored in table_.context by the constructor; an LvWindow is a QWidget
// pointer cast to an integer.
QtWindowOps* self(void* context) { return static_cast<QtWindowOps*>(context); }
QWidget* widgetOf(LvWindow window) { return reinterpret_cast<QWidget*>(window); }

// The item state lives with the action; Qt's own toggling of checkable actions on a click
// is undone, as a chosen item's mark is the program's to set.
constexpr const char* kStateProperty = "lvState";

// An action without the property reads as state 0.
uint32_t stateOf(const QAction* a) { return a->property(kStateProperty).toUInt(); }

// An item a user could choose or open: a menu without one is not shown, as the window system
// shows none. Qt would run its modal loop over a popup that never maps, and the next click
// anywhere would only end that loop.
bool hasItems(const QMenu* m) {
    const auto actions = m->actions();
    return std::any_of(actions.begin(), actions.end(),
                       [](const QAction* a) { return !a->isSeparator() && a->isVisible(); });
}

// The full state is stored even for separators, which take no check or enable changes. Radio alone
// makes the item checkable but unchecked; checked marks it; grayed disables it.
void applyState(QAction* a, uint32_t state) {
    a->setProperty(kStateProperty, state);
    if (a->isSeparator()) return;
    const bool marked = (state & kLvItemChecked) != 0;
    a->setCheckable(marked || (state & kLvItemRadio) != 0);
    a->setChecked(marked);
    a->setEnabled((state & kLvItemGrayed) == 0);
}

}  // namespace

// Each lambda is captureless so it converts to a plain function pointer, and each recovers the
// object from its context argument. Null pointer arguments are rejected before any dereference.
QtWindowOps::QtWindowOps(QObject* parent) : QObject(parent) {
    table_.size = sizeof(LvWindowOps);
    table_.context = this;
    table_.createMenu = [](void* c, int32_t bar) { return self(c)->createMenu(bar != 0); };
    table_.destroyMenu = [](void* c, LvHandle m) { return self(c)->destroyMenu(m); };
    table_.insertItem = [](void* c, LvHandle m, int32_t p, const LvMenuItem* i) {
        return i == nullptr ? 87 : self(c)->insertItem(m, p, *i);
    };
    table_.removeItem = [](void* c, LvHandle m, int32_t p, LvHandle* s) { return self(c)->removeItem(m, p, s); };
    table_.itemCount = [](void* c, LvHandle m) { return self(c)->itemCount(m); };
    table_.findItem = [](void* c, LvHandle m, int32_t id) { return self(c)->findItem(m, id); };
    table_.itemState = [](void* c, LvHandle m, int32_t p, uint32_t mask, uint32_t s) {
        return self(c)->itemState(m, p, mask, s);
    };
    table_.setSubmenu = [](void* c, LvHandle m, int32_t p, LvHandle s, LvHandle* prev) {
        return self(c)->setSubmenu(m, p, s, prev);
    };
    table_.setMenuBar = [](void* c, LvWindow w, LvHandle m) { return self(c)->setMenuBar(w, m); };
    table_.drawMenuBar = [](void* c, LvWindow w) { return self(c)->drawMenuBar(w); };
    table_.trackPopup = [](void* c, LvHandle m, LvWindow o, int32_t x, int32_t y, int32_t f) {
        return self(c)->trackPopup(m, o, x, y, f);
    };
    table_.clientToScreen = [](void*, LvWindow w, int32_t* x, int32_t* y) {
        if (w == 0 || x == nullptr || y == nullptr) return 87;
        const QPoint p = widgetOf(w)->mapToGlobal(QPoint(*x, *y));
        *x = p.x();
        *y = p.y();
        return 0;
    };
    table_.hookWindow = [](void* c, LvWindow w, int32_t hook, int32_t data) {
        return self(c)->hookWindow(w, hook, data);
    };
    table_.unhookWindow = [](void* c, LvWindow w, uintptr_t token) { return self(c)->unhookWindow(w, token); };
    table_.screenMetrics = [](void* c, int32_t* w, int32_t* h, int32_t* mh) {
        self(c)->screenMetrics(w, h, mh);
        return 0;
    };
}

// The table is withdrawn only if install succeeded, and binding errors are swallowed so the
// destructor cannot throw. The destroyed connections are cut first so their lambdas, which capture
// this, never run afterwards.
QtWindowOps::~QtWindowOps() {
    if (installed_) {
        try {
            lv::SetWindowOps(nullptr);
        } catch (const EngineBindingError&) {}
    }
    for (auto& [token, record] : hooks_) QObject::disconnect(record.destroyed);
    // Deleting through QPointer::data() is a no-op for menus Qt already deleted.
    for (auto& [handle, record] : menus_) delete record.menu.data();
}

bool QtWindowOps::install() {
    try {
        // Counts as installed only when the engine returns 0; a binding error counts as not
        // installed.
        installed_ = lv::SetWindowOps(&table_) == 0;
    } catch (const EngineBindingError&) {
        installed_ = false;
    }
    return installed_;
}

QMenu* QtWindowOps::menu(LvHandle handle) const {
    auto it = menus_.find(handle);
    return it == menus_.end() ? nullptr : it->second.menu.data();
}

// Linear search. It returns 0, the no-menu handle, for null and for any QMenu not created here.
LvHandle QtWindowOps::handleOf(const QMenu* m) const {
    if (m == nullptr) return 0;
    for (const auto& [handle, record] : menus_) {
        if (record.menu == m) return handle;
    }
    return 0;
}

QMenuBar* QtWindowOps::menuBarOf(const QWidget* window) const {
    auto it = bars_.find(window);
    return it == bars_.end() ? nullptr : it->second.bar.data();
}

int32_t QtWindowOps::forward(QWidget* window, LvWindowMessage& message) {
    // Both a null window and any exception give kLvProcUnknown, so a failing engine call never
    // propagates.
    if (window == nullptr) return kLvProcUnknown;
    try {
        return lv::WindowProc(reinterpret_cast<LvWindow>(window), &message);
    } catch (...) {
        return kLvProcUnknown;  // nothing may unwind through Qt's event delivery
    }
}

void QtWindowOps::forwardCommand(QWidget* window, int32_t identifier) {
    LvWindowMessage m{};
    m.hook = kLvHookForm;
    m.userData = -1;
    m.message = kLvMsgCommand;
    m.identifier = identifier;
    forward(window, m);
}

void QtWindowOps::forwardSelect(QWidget* window, QAction* action) {
    // Suppressed while a quiet popup runs.
    if (action == nullptr || action->isSeparator() || quiet_) return;
    LvWindowMessage m{};
    m.hook = kLvHookForm;
    m.userData = -1;
    m.message = kLvMsgMenuSelect;
    m.identifier = action->data().toInt();
    // A submenu that is not the engine's still opens a submenu.
    m.submenu =
        action->menu() != nullptr ? (handleOf(action->menu()) != 0 ? handleOf(action->menu()) : 0xFFFFFFFFu) : 0;
    forward(window, m);
}

// --- Menus ---------------------------------------------------------------------------

LvHandle QtWindowOps::createMenu(bool bar) {
    // Each call takes a new number from nextHandle_. Only popup menus get show/hide tracking and
    // the F1 filter; bar menus stay hidden containers whose actions the bars show.
    auto* m = new QMenu;
    const LvHandle handle = nextHandle_++;
    menus_[handle] = MenuRecord{m, bar};
    if (!bar) {
        connect(m, &QMenu::aboutToShow, this, [this, m] { menuShown(m); });
        connect(m, &QMenu::aboutToHide, this, [this, m] { menuHidden(m); });
        m->installEventFilter(this);
    }
    return handle;
}

int32_t QtWindowOps::destroyMenu(LvHandle handle) {
    auto it = menus_.find(handle);
    if (it == menus_.end()) return 1401;  // no such menu
    QMenu* m = it->second.menu.data();
    // The record is erased before the scan, so the loop only touches other menus.
    menus_.erase(it);
    if (m == nullptr) return 0;
    // Items elsewhere that open it open nothing now.
    for (auto& [h, record] : menus_) {
        if (!record.menu) continue;
        for (QAction* a : record.menu->actions()) {
            // Detaching stops those items from opening a menu about to be deleted.
            if (a->menu() == m) a->setMenu(static_cast<QMenu*>(nullptr));
        }
    }
    m->hide();
    // Deferred because the call may come from inside one of this menu's own signals.
    m->deleteLater();
    return 0;
}

QAction* QtWindowOps::actionAt(LvHandle handle, int32_t position) const {
    QMenu* m = menu(handle);
    // Positions are 0-based and count separators.
    if (m == nullptr || position < 0 || position >= m->actions().size()) return nullptr;
    return m->actions().at(position);
}

int32_t QtWindowOps::insertItem(LvHandle handle, int32_t position, const LvMenuItem& item) {
    QMenu* m = menu(handle);
    if (m == nullptr) return 1401;
    QMenu* sub = nullptr;
    // An unknown submenu handle fails before the action is created, so a failed insert leaves
    // nothing behind.
    if (item.submenu != 0 && (sub = menu(item.submenu)) == nullptr) return 1401;
    auto* a = new QAction(m);
    if ((item.state & kLvItemSeparator) != 0) {
        a->setSeparator(true);
    } else {
        a->setText(QString::fromUtf8(item.caption != nullptr ? item.caption : ""));
        a->setData(item.identifier);
        if (sub != nullptr) a->setMenu(sub);
        // Clicking a checkable action makes Qt toggle it; reapplying the stored state puts the
        // program's mark back.
        connect(a, &QAction::triggered, a, [a] { applyState(a, stateOf(a)); });
    }
    applyState(a, item.state & ~kLvItemSeparator);
    const auto actions = m->actions();
    // Any out-of-range position, -1 included, appends the item.
    if (position < 0 || position >= actions.size())
        m->addAction(a);
    else
        m->insertAction(actions.at(position), a);
    return 0;
}

int32_t QtWindowOps::removeItem(LvHandle handle, int32_t position, LvHandle* submenu) {
    if (submenu != nullptr) *submenu = 0;
    QAction* a = actionAt(handle, position);
    if (a == nullptr) return 1456;  // no such item
    // The detached submenu's handle goes back to the caller, which still owns that menu.
    if (submenu != nullptr) *submenu = handleOf(a->menu());
    menu(handle)->removeAction(a);
    a->setMenu(static_cast<QMenu*>(nullptr));
    a->deleteLater();  // it may be the item whose command is being handled
    return 0;
}

int32_t QtWindowOps::itemCount(LvHandle handle) const {
    QMenu* m = menu(handle);
    return m == nullptr ? -1 : static_cast<int32_t>(m->actions().size());
}

int32_t QtWindowOps::findItem(LvHandle handle, int32_t identifier) const {
    QMenu* m = menu(handle);
    if (m == nullptr) return -1;
    const auto actions = m->actions();
    // Positions include separators: with items A, separator, B, B's identifier gives 2.
    for (int i = 0; i < actions.size(); ++i) {
        if (!actions[i]->isSeparator() && actions[i]->data().toInt() == identifier) return i;
    }
    return -1;
}

int32_t QtWindowOps::checkItem(LvHandle menu, int32_t identifier, bool on) {
    const int32_t position = findItem(menu, identifier);
    if (position < 0) return -1;
    // Returns the previous state, or -1 when the identifier is absent.
    return itemState(menu, position, kLvItemChecked, on ? kLvItemChecked : 0);
}

int32_t QtWindowOps::itemState(LvHandle handle, int32_t position, uint32_t mask, uint32_t state) {
    QAction* a = actionAt(handle, position);
    if (a == nullptr) return -1;
    const uint32_t before = stateOf(a);
    // Mask 0 only reads. Example: before 0b101, mask 0b001, state 0 gives 0b100, and 0b101 is
    // returned.
    if (mask != 0) applyState(a, (before & ~mask) | (state & mask));
    return static_cast<int32_t>(before);
}

int32_t QtWindowOps::setSubmenu(LvHandle handle, int32_t position, LvHandle submenu, LvHandle* previous) {
    if (previous != nullptr) *previous = 0;
    QAction* a = actionAt(handle, position);
    if (a == nullptr) return 1456;
    QMenu* sub = submenu != 0 ? menu(submenu) : nullptr;
    // Submenu handle 0 detaches; a nonzero unknown handle fails without changing anything.
    if (submenu != 0 && sub == nullptr) return 1401;
    if (previous != nullptr) *previous = handleOf(a->menu());
    a->setMenu(sub);
    return 0;
}

// --- Menu bars -----------------------------------------------------------------------

// A menu bar handle is a hidden QMenu holding the top-level items; each window it is
// attached to shows them in a QMenuBar of its own, so one table menu serves many windows
// and a command reaches the window whose bar it came from.
int32_t QtWindowOps::setMenuBar(LvWindow window, LvHandle handle) {
    QWidget* w = widgetOf(window);
    if (w == nullptr) return 1400;
    // Any existing bar is removed first; handle 0 stops there and leaves the window without a bar.
    removeBar(w);
    if (handle == 0) return 0;
    QMenu* items = menu(handle);
    if (items == nullptr) return 1401;
    auto* bar = new QMenuBar;
    // A QMainWindow takes the bar itself; another widget gets it as a child and, if it has a
    // layout, as the layout's menu bar.
    if (auto* main = qobject_cast<QMainWindow*>(w)) {
        main->setMenuBar(bar);
    } else {
        bar->setParent(w);
        if (w->layout() != nullptr) w->layout()->setMenuBar(bar);
        bar->show();
    }
    // The bar shares the very same QAction objects, so a state change shows in every window that
    // uses this menu.
    bar->addActions(items->actions());
    QPointer<QWidget> owner(w);
    // owner is a QPointer, so a command from a window deleted meanwhile is dropped.
    connect(bar, &QMenuBar::triggered, this, [this, owner](QAction* a) {
        if (owner && a != nullptr && !a->isSeparator()) forwardCommand(owner, a->data().toInt());
    });
    connect(bar, &QMenuBar::hovered, this, [this, owner](QAction* a) {
        if (!owner) return;
        barOwner_ = owner;  // a menu this bar opens next belongs to this window
        forwardSelect(owner, a);
    });
    bar->installEventFilter(this);
    bars_[w] = BarRecord{bar, handle};
    return 0;
}

void QtWindowOps::removeBar(QWidget* w) {
    auto it = bars_.find(w);
    if (it == bars_.end()) return;
    // Copied before the erase, because erasing destroys the record holding it.
    QPointer<QMenuBar> bar = it->second.bar;
    bars_.erase(it);
    if (!bar) return;
    // A QMainWindow's current bar is released through setMenuWidget; other bars are detached from
    // the layout and hidden.
    if (auto* main = qobject_cast<QMainWindow*>(w); main != nullptr && main->menuWidget() == bar) {
        // QMainWindow hides and deletes its old bar later itself.
        main->setMenuWidget(nullptr);
        return;
    }
    if (w->layout() != nullptr && w->layout()->menuBar() == bar) w->layout()->setMenuBar(nullptr);
    bar->hide();
    bar->deleteLater();  // a command from this bar may still be on its way
}

int32_t QtWindowOps::drawMenuBar(LvWindow window) {
    QWidget* w = widgetOf(window);
    auto it = bars_.find(w);
    if (it == bars_.end() || !it->second.bar) return 0;
    QMenu* items = menu(it->second.menu);
    if (items == nullptr) return 1401;
    QMenuBar* bar = it->second.bar;
    // The bar is rebuilt from the menu's current actions, so items inserted or removed since
    // setMenuBar appear. A window without a bar returns 0.
    for (QAction* a : bar->actions()) bar->removeAction(a);
    bar->addActions(items->actions());
    bar->update();
    return 0;
}

// --- Popups and the menu loop --------------------------------------------------------

int32_t QtWindowOps::trackPopup(LvHandle handle, LvWindow owner, int32_t x, int32_t y, int32_t flags) {
    QMenu* m = menu(handle);
    // An unknown, already visible or empty menu is not shown and returns 0.
    if (m == nullptr || m->isVisible() || !hasItems(m)) return 0;
    QPointer<QWidget> ownerWidget(widgetOf(owner));
    // The outer owner and quiet flag are saved and restored around exec, so a popup opened from
    // inside another returns the outer one's settings.
    const QPointer<QWidget> outerOwner = popupOwner_;
    const bool outerQuiet = quiet_;
    popupOwner_ = ownerWidget;
    quiet_ = (flags & kLvPopupNoNotify) != 0;
    QMetaObject::Connection hover;
    if (!quiet_) {
        hover = connect(m, &QMenu::hovered, this, [this, ownerWidget](QAction* a) {
            if (ownerWidget) forwardSelect(ownerWidget, a);
        });
    }
    // exec blocks until the popup closes; chosen is a QPointer because the chosen action may be
    // deleted meanwhile.
    QPointer<QAction> chosen = m->exec(QPoint(x, y));
    QObject::disconnect(hover);
    popupOwner_ = outerOwner;
    quiet_ = outerQuiet;

    const int32_t identifier = (chosen && !chosen->isSeparator()) ? chosen->data().toInt() : 0;
    // With the return-command flag the identifier is returned (0 when nothing was chosen) and no
    // command is sent.
    if ((flags & kLvPopupReturnCmd) != 0) return identifier;
    if (identifier != 0 && ownerWidget) {
        // As a posted command: handled once the popup call has returned.
        QTimer::singleShot(0, this, [this, ownerWidget, identifier] {
            if (ownerWidget) forwardCommand(ownerWidget, identifier);
        });
    }
    // Without that flag the call returns 1 whether or not an item was chosen.
    return 1;
}

// Order: the popup being tracked, then the window whose menu loop is open, then a bar with an
// active item, then the bar last clicked or hovered.
QWidget* QtWindowOps::currentOwner() const {
    if (popupOwner_) return popupOwner_;
    if (loopOwner_) return loopOwner_;
    for (const auto& [w, record] : bars_) {
        if (record.bar && record.bar->activeAction() != nullptr) return const_cast<QWidget*>(w);
    }
    return barOwner_;
}

// The first menu to open starts the loop; the loop ends when the last one has closed and
// no other opened meanwhile (moving along a menu bar closes one menu and opens the next).
void QtWindowOps::menuShown(QMenu* m) {
    MakeMenuMnemonicsUnique(m);
    if (quiet_) return;
    QWidget* owner = currentOwner();
    if (owner == nullptr) return;
    // Moving along a bar hides one menu and shows the next before the deferred exit runs. If the
    // owner is the same, the pending exit is cancelled and the engine sees one loop; if it is
    // another window, the old owner gets its exit first.
    if (openMenus_++ == 0) {
        if (exitPending_ && loopOwner_ == owner) {
            exitPending_ = false;
        } else {
            if (exitPending_ && loopOwner_) {
                LvWindowMessage exit{};
                exit.hook = kLvHookForm;
                exit.message = kLvMsgExitMenuLoop;
                forward(loopOwner_, exit);
            }
            exitPending_ = false;
            loopOwner_ = owner;
            LvWindowMessage enter{};
            enter.hook = kLvHookForm;
            enter.message = kLvMsgEnterMenuLoop;
            forward(owner, enter);
        }
    }
    LvWindowMessage init{};
    init.hook = kLvHookForm;
    init.message = kLvMsgInitMenuPopup;
    // The init message carries the engine handle, or 0 for a menu not created here.
    init.submenu = handleOf(m);
    forward(owner, init);
}

void QtWindowOps::menuHidden(QMenu*) {
    // Quiet popups and unmatched hides leave the count untouched, so it never goes below zero.
    if (quiet_ || openMenus_ == 0) return;
    if (--openMenus_ > 0) return;
    exitPending_ = true;
    // The exit is deferred one event-loop turn; a menu shown meanwhile clears exitPending_ or
    // raises the count, and the timer then does nothing.
    QTimer::singleShot(0, this, [this] {
        if (!exitPending_ || openMenus_ > 0) return;
        exitPending_ = false;
        QPointer<QWidget> owner = loopOwner_;
        loopOwner_ = nullptr;
        if (!owner) return;
        LvWindowMessage exit{};
        exit.hook = kLvHookForm;
        exit.message = kLvMsgExitMenuLoop;
        forward(owner, exit);
    });
}

// F1 on a menu item asks for help on it.
bool QtWindowOps::menuKey(QMenu* m, int key) {
    if (key != Qt::Key_F1 || quiet_) return false;
    QWidget* owner = currentOwner();
    QAction* a = m->activeAction();
    if (owner == nullptr || a == nullptr || a->isSeparator()) return false;
    LvWindowMessage help{};
    help.hook = kLvHookForm;
    help.message = kLvMsgMenuHelp;
    help.identifier = a->data().toInt();
    // The help position is the cursor's global screen position.
    const QPoint p = QCursor::pos();
    help.x = p.x();
    help.y = p.y();
    forward(owner, help);
    return true;
}

bool QtWindowOps::eventFilter(QObject* watched, QEvent* event) {
    // A click or a key on a menu bar comes before the menu it opens.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
        event->type() == QEvent::ShortcutOverride) {
        // Bar events only record which window's bar is in use and are never consumed.
        if (auto* bar = qobject_cast<QMenuBar*>(watched)) {
            for (const auto& [w, record] : bars_) {
                if (record.bar == bar) barOwner_ = const_cast<QWidget*>(w);
            }
            return false;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Only F1 is consumed, via menuKey; every other key reaches the menu.
        if (auto* m = qobject_cast<QMenu*>(watched)) return menuKey(m, static_cast<QKeyEvent*>(event)->key());
    }
    return false;
}

// --- Windows -------------------------------------------------------------------------

uintptr_t QtWindowOps::hookWindow(LvWindow window, int32_t hook, int32_t userData) {
    QWidget* w = widgetOf(window);
    if (w == nullptr) return 0;
    auto* h = new FormHook(*this, w, hook, userData);
    w->installEventFilter(h);
    // The token is the hook's own address, and it is the key unhookWindow looks up.
    const uintptr_t token = reinterpret_cast<uintptr_t>(h);
    // The hook is a child of nothing: a window being destroyed deletes its children before
    // it says so, and the engine must still hear of it.
    QMetaObject::Connection destroyed = connect(w, &QObject::destroyed, this, [this, window, hook, userData, token] {
        LvWindowMessage m{};
        m.hook = hook;
        m.userData = userData;
        m.message = kLvMsgDestroy;
        try {
            lv::WindowProc(window, &m);
        } catch (...) {}
        auto it = hooks_.find(token);
        if (it != hooks_.end()) {
            if (it->second.hook) it->second.hook->deleteLater();
            hooks_.erase(it);
        }
    });
    hooks_[token] = HookRecord{h, destroyed};
    return token;
}

int32_t QtWindowOps::unhookWindow(LvWindow window, uintptr_t token) {
    auto it = hooks_.find(token);
    // An unknown token returns 0; a removed hook returns 1.
    if (it == hooks_.end()) return 0;
    QObject::disconnect(it->second.destroyed);
    if (FormHook* h = it->second.hook.data()) {
        if (QWidget* w = widgetOf(window)) w->removeEventFilter(h);
        h->deleteLater();
    }
    hooks_.erase(it);
    return 1;
}

void QtWindowOps::screenMetrics(int32_t* width, int32_t* height, int32_t* menuHeight) const {
    // Under the screen-saver convention the screen is the daemon's window, as GetScreenArea
    // says: the desktop's display mode, which a full-screen show draws its pages at, is that
    // window's size, not the X screen's (one monitor of several, the settings' preview).
    const ForeignWindowMode foreign = CurrentForeignWindowMode();
    // When neither the daemon window nor a primary screen gives a size, width and height keep
    // their incoming values.
    const ForeignSize daemon = foreign.active ? ForeignWindowSize(foreign.window) : ForeignSize{};
    if (daemon.exists && daemon.width > 0 && daemon.height > 0) {
        *width = daemon.width;
        *height = daemon.height;
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        *width = s->geometry().width();
        *height = s->geometry().height();
    }
    // A row height of 0 or less leaves menuHeight unchanged.
    if (const int32_t rowHeight = MenuRowHeight(); rowHeight > 0) *menuHeight = rowHeight;
}

int32_t MenuRowHeight() {
    // Measured once, on the first call, with the application's QMenuBar font, and cached for later
    // calls.
    static const int rowHeight = MenuRowHeight(QApplication::font(static_cast<const char*>("QMenuBar")));
    return rowHeight;
}

int32_t MenuRowHeight(const QFont& font) {
    // The height of a bar holding one item in the given font is taken as the menu row height.
    QMenuBar probe;
    probe.setFont(font);
    probe.addAction(QStringLiteral("X"));
    return probe.sizeHint().height();
}

QtWindowOps& windowOps() {
    QPointer<QtWindowOps>& ops = program().ui->windowOps;
    // Created on first use. The QPointer turns null if the application deletes the object, so a
    // later call would create a new one.
    if (ops.isNull()) {
        // A child of the application object, which takes it along where it goes before the
        // program (main's program outlives it).
        ops = new QtWindowOps(qApp);
        ops->install();
    }
    return *ops;
}

void UseQtWindowSystem() {
    WindowSystem system;
    // Both lambdas go through windowOps(), so the object exists before any installation or bar
    // lookup runs.
    system.installWindowOps = [] { return windowOps().install(); };
    system.menuBarOf = [](const QWidget* window) { return windowOps().menuBarOf(window); };
    system.rootWindow = RootWindowId;
    system.foreignWindowSize = ForeignWindowSize;
    system.watchForeignWindow = WatchForeignWindow;
    UseWindowSystem(system);
}

}  // namespace yov
