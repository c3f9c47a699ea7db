#include "program/core/windows/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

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

void giveLetters(const std::vector<QObject*>& owners) {
    QSet<QChar> taken;
    for (QObject* owner : owners) {
        const QString now = captionOf(owner);
        const QVariant shown = owner->property(kShownCaption);
        QString given = now;
        if (shown.isValid() && shown.toString() == now)
            given = owner->property(kGivenCaption).toString();
        else
            owner->setProperty(kGivenCaption, now);
        const QString caption = WithFreeMnemonic(given, taken);
        owner->setProperty(kShownCaption, caption);
        if (caption != now) setCaption(owner, caption);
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

QString WithFreeMnemonic(const QString& caption, QSet<QChar>& taken) {
    const Parsed p = parse(caption);
    if (p.letter < 0) return caption;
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
    std::unordered_set<const QWidget*> seen{window};
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && seen.insert(w).second; w = w->nextInFocusChain()) {
        if (w->window() != window || !w->isVisibleTo(window) || (bar != nullptr && bar->isAncestorOf(w))) continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        if (qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QGroupBox*>(w) != nullptr ||
            (label != nullptr && label->buddy() != nullptr))
            owners.push_back(w);
    }
    giveLetters(owners);
}

void MakeMenuMnemonicsUnique(QMenu* menu) {
    if (menu == nullptr) return;
    std::vector<QObject*> owners;
    for (QAction* a : menu->actions()) addAction(owners, a);
    giveLetters(owners);
}

}  // namespace yov
