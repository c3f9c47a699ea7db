#include "program/core/windows/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "program/core/state/window_system.h"

namespace yov {

namespace {

// The caption as given is kept beside the one shown, so that every run starts from it.
constexpr const char* kGivenCaption = "yovGivenCaption";
constexpr const char* kShownCaption = "yovShownCaption";

struct Parsed {
    QString plain;    // the caption as shown, before a TAB
    int letter = -1;  // the place of its access letter in plain
    QString tail;     // the TAB and the accelerator text after it
};

Parsed parse(const QString& caption) {
    Parsed p;
    const qsizetype tab = caption.indexOf(u'\t');
    const QString head = tab < 0 ? caption : caption.left(tab);
    if (tab >= 0) p.tail = caption.mid(tab);
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] == u'&' && i + 1 < head.size()) {
            ++i;
            if (head[i] != u'&' && p.letter < 0) p.letter = static_cast<int>(p.plain.size());
        }
        p.plain += head[i];
    }
    return p;
}

QString compose(const Parsed& p, int letter) {
    QString out;
    for (qsizetype i = 0; i < p.plain.size(); ++i) {
        if (i == letter) out += u'&';
        if (p.plain[i] == u'&') out += u'&';
        out += p.plain[i];
    }
    return out + p.tail;
}

bool usable(QChar c) { return c.isLetterOrNumber(); }

// The caption of what may carry an access letter: a menu item, a button, a frame, a label
// of a box.
QString captionOf(const QObject* o) {
    if (const auto* a = qobject_cast<const QAction*>(o)) return a->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(o)) return b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(o)) return g->title();
    if (const auto* l = qobject_cast<const QLabel*>(o)) return l->text();
    return {};
}

void setCaption(QObject* o, const QString& caption) {
    if (auto* a = qobject_cast<QAction*>(o)) a->setText(caption);
    if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(caption);
    if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(caption);
    if (auto* l = qobject_cast<QLabel*>(o)) l->setText(caption);
}

// A frame that holds options: its letter takes the focus to its chosen option.
bool holdsOptions(const QObject* o) {
    const auto* g = qobject_cast<const QGroupBox*>(o);
    return g != nullptr && g->findChild<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

// What a click reaches gets a letter even where its caption named none: a button, a check box,
// an option, the box a label names, a frame of options. Any other frame's caption keeps only a
// letter it names.
bool wantsLetter(const QObject* o) { return qobject_cast<const QGroupBox*>(o) == nullptr || holdsOptions(o); }

// The places of a caption's letters in the order it prefers them: its own letter, the first
// letters of its words, then the others; one place for each letter.
std::vector<int> preferredPlaces(const Parsed& p) {
    std::vector<int> places;
    QSet<QChar> seen;
    auto add = [&](int i) {
        if (i < 0 || i >= p.plain.size() || !usable(p.plain[i])) return;
        const QChar c = p.plain[i].toUpper();
        if (seen.contains(c)) return;
        seen.insert(c);
        places.push_back(i);
    };
    add(p.letter);
    for (int i = 0; i < p.plain.size(); ++i)
        if (i == 0 || !usable(p.plain[i - 1])) add(i);
    for (int i = 0; i < p.plain.size(); ++i) add(i);
    return places;
}

// Letters for a window's owners, each a letter of its own: the menu bar's items first, each
// taking the first free letter it prefers, and kept so; then the controls. A control takes the
// first free letter it prefers; when none is free, a command or frame that holds a letter it
// wants, and not the letter its caption names, moves to another of its own where it can (an
// augmenting path): so that as many commands as a window's letters allow get one, and one
// given a letter keeps one. Options take what is left.
class LetterMatching {
public:
    LetterMatching(const std::vector<Parsed>& captions, const QString& reserved)
        : captions_(captions), chosen_(captions.size(), -1) {
        // A letter another caption names is taken last in its stead: a caption without its own
        // letter took the one an option further down names ("Active tracks" the V of "GDI,
        // Vehicles"), and the option went without.
        QSet<QChar> named;
        for (const Parsed& p : captions_)
            if (p.letter >= 0) named.insert(p.plain[p.letter].toUpper());
        for (const Parsed& p : captions_) {
            std::vector<int> places = preferredPlaces(p);
            const QChar own = p.letter >= 0 ? p.plain[p.letter].toUpper() : QChar();
            std::stable_partition(places.begin(), places.end(), [&](int i) {
                const QChar c = p.plain[i].toUpper();
                return c == own || !named.contains(c);
            });
            places_.push_back(std::move(places));
        }
        // Letters the window keeps for keys of its own hold no caption (a place past any).
        for (const QChar c : reserved) holder_.insert(c.toUpper(), captions_.size());
    }
    void giveFixed(size_t owner) {
        for (int i : places_[owner]) {
            const QChar c = letterAt(owner, i);
            if (holder_.contains(c)) continue;
            holder_.insert(c, owner);
            fixed_.insert(owner);
            chosen_[owner] = i;
            return;
        }
    }
    void give(size_t owner, bool mayMoveOthers) {
        for (int i : places_[owner]) {
            if (!holder_.contains(letterAt(owner, i))) {
                take(owner, i);
                return;
            }
        }
        if (!mayMoveOthers) return;
        QSet<QChar> visited;
        augment(owner, visited);
    }
    int chosen(size_t owner) const { return chosen_[owner]; }

private:
    QChar letterAt(size_t owner, int i) const { return captions_[owner].plain[i].toUpper(); }
    // A caption on the letter it names keeps it: a user knows it by that letter.
    bool movable(size_t owner) const {
        return owner < captions_.size() && !fixed_.contains(owner) &&
               (captions_[owner].letter < 0 || chosen_[owner] != captions_[owner].letter);
    }
    void take(size_t owner, int i) {
        holder_.insert(letterAt(owner, i), owner);
        chosen_[owner] = i;
    }
    bool augment(size_t owner, QSet<QChar>& visited) {
        for (int i : places_[owner]) {
            const QChar c = letterAt(owner, i);
            if (visited.contains(c)) continue;
            visited.insert(c);
            const auto held = holder_.constFind(c);
            if (held == holder_.constEnd()) {
                take(owner, i);
                return true;
            }
            const size_t other = held.value();
            if (!movable(other) || !moveElsewhere(other, c, visited)) continue;
            take(owner, i);
            return true;
        }
        return false;
    }
    // Moves `owner` off `letter` to another of its letters, free or freed in turn.
    bool moveElsewhere(size_t owner, QChar letter, QSet<QChar>& visited) {
        holder_.remove(letter);
        chosen_[owner] = -1;
        if (augment(owner, visited)) return true;
        for (int i : places_[owner])
            if (letterAt(owner, i) == letter) take(owner, i);
        return false;
    }

    const std::vector<Parsed>& captions_;
    std::vector<std::vector<int>> places_;
    std::vector<int> chosen_;
    QHash<QChar, size_t> holder_;
    QSet<size_t> fixed_;
};

void giveLetters(const std::vector<QObject*>& owners, size_t fixedCount, const QString& reserved = {}) {
    // The captions as given: a run starts from them, not from the letters an earlier run set.
    std::vector<Parsed> captions;
    for (QObject* owner : owners) {
        const QString now = captionOf(owner);
        const QVariant shown = owner->property(kShownCaption);
        if (shown.isValid() && shown.toString() == now) {
            captions.push_back(parse(owner->property(kGivenCaption).toString()));
        } else {
            owner->setProperty(kGivenCaption, now);
            captions.push_back(parse(now));
        }
    }
    LetterMatching letters(captions, reserved);
    for (size_t i = 0; i < fixedCount && i < owners.size(); ++i)
        if (captions[i].letter >= 0) letters.giveFixed(i);
    // Buttons first, then check boxes and frames that name a letter, then the labels of boxes,
    // then the options, last the frames of options that name none, whose letter reaches an
    // option left without one (the arrow keys move from the chosen option); in each, those
    // that name a letter before those that name none. A page may hold more of them than its
    // captions have letters: then the last go without.
    auto rank = [&](size_t i) {
        if (qobject_cast<const QPushButton*>(owners[i]) != nullptr) return 0;
        if (qobject_cast<const QRadioButton*>(owners[i]) != nullptr) return 3;
        if (qobject_cast<const QLabel*>(owners[i]) != nullptr) return 2;
        if (holdsOptions(owners[i]) && captions[i].letter < 0) return 4;
        return 1;
    };
    for (int r = 0; r < 5; ++r) {
        for (size_t i = fixedCount; i < owners.size(); ++i)
            if (rank(i) == r && captions[i].letter >= 0) letters.give(i, true);
        for (size_t i = fixedCount; i < owners.size(); ++i)
            if (rank(i) == r && captions[i].letter < 0 && wantsLetter(owners[i])) letters.give(i, true);
    }
    for (size_t i = 0; i < owners.size(); ++i) {
        const bool keepsNone = captions[i].letter < 0 && letters.chosen(i) < 0;
        const QString caption = keepsNone ? compose(captions[i], -1) : compose(captions[i], letters.chosen(i));
        owners[i]->setProperty(kShownCaption, caption);
        if (caption != captionOf(owners[i])) setCaption(owners[i], caption);
    }
}

void addAction(std::vector<QObject*>& owners, QAction* a) {
    if (a != nullptr && !a->isSeparator() && a->isVisible()) owners.push_back(a);
}

}  // namespace

QChar MnemonicOf(const QString& caption) {
    const Parsed p = parse(caption);
    return p.letter >= 0 ? p.plain[p.letter].toUpper() : QChar();
}

QString WithFreeMnemonic(const QString& caption, QSet<QChar>& taken, bool giveOne) {
    const Parsed p = parse(caption);
    if (p.letter < 0 && !giveOne) return caption;
    auto take = [&](int i) {
        if (i < 0 || i >= p.plain.size() || !usable(p.plain[i]) || taken.contains(p.plain[i].toUpper())) return false;
        taken.insert(p.plain[i].toUpper());
        return true;
    };
    if (take(p.letter)) return caption;
    const int size = static_cast<int>(p.plain.size());
    for (int i = 0; i < size; ++i) {
        const bool wordStart = i == 0 || !usable(p.plain[i - 1]);
        if (wordStart && take(i)) return compose(p, i);
    }
    for (int i = 0; i < size; ++i) {
        if (take(i)) return compose(p, i);
    }
    return compose(p, -1);
}

void MakeMnemonicsUnique(QWidget* window) {
    if (window == nullptr) return;
    std::vector<QObject*> owners;
    QMenuBar* bar = windowSystem().menuBarOf != nullptr ? windowSystem().menuBarOf(window) : nullptr;
    if (bar != nullptr && bar->isVisibleTo(window)) {
        for (QAction* a : bar->actions()) addAction(owners, a);
    }
    const size_t menuItems = owners.size();
    std::unordered_set<const QWidget*> seen{window};
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && seen.insert(w).second; w = w->nextInFocusChain()) {
        if (w->window() != window || !w->isVisibleTo(window) || (bar != nullptr && bar->isAncestorOf(w))) continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        if (qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QGroupBox*>(w) != nullptr ||
            (label != nullptr && label->buddy() != nullptr))
            owners.push_back(w);
    }
    giveLetters(owners, menuItems, window->property(kReservedLetters).toString());
}

void MakeMenuMnemonicsUnique(QMenu* menu) {
    if (menu == nullptr) return;
    std::vector<QObject*> owners;
    for (QAction* a : menu->actions()) addAction(owners, a);
    giveLetters(owners, owners.size());
}

}  // namespace yov
