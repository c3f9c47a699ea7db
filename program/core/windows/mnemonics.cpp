#include "program/core/windows/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <functional>
#include <unordered_set>
#include <vector>

#include "program/core/windows/window_system.h"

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

// One caption that may carry an access letter: a control's or a menu item's.
struct Captioned {
    QObject* owner;
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};

void giveLetters(const std::vector<Captioned>& items) {
    QSet<QChar> taken;
    for (const Captioned& item : items) {
        const QString now = item.get();
        const QVariant shown = item.owner->property(kShownCaption);
        QString given = now;
        if (shown.isValid() && shown.toString() == now)
            given = item.owner->property(kGivenCaption).toString();
        else
            item.owner->setProperty(kGivenCaption, now);
        const QString caption = WithFreeMnemonic(given, taken);
        item.owner->setProperty(kShownCaption, caption);
        if (caption != now) item.set(caption);
    }
}

void addAction(std::vector<Captioned>& items, QAction* a) {
    if (a == nullptr || a->isSeparator() || !a->isVisible()) return;
    items.push_back({a, [a] { return a->text(); }, [a](const QString& t) { a->setText(t); }});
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
    std::vector<Captioned> items;
    QMenuBar* bar = windowSystem().menuBarOf != nullptr ? windowSystem().menuBarOf(window) : nullptr;
    if (bar != nullptr && bar->isVisibleTo(window)) {
        for (QAction* a : bar->actions()) addAction(items, a);
    }
    std::unordered_set<const QWidget*> seen{window};
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && seen.insert(w).second; w = w->nextInFocusChain()) {
        if (w->window() != window || !w->isVisibleTo(window) || (bar != nullptr && bar->isAncestorOf(w))) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            items.push_back({b, [b] { return b->text(); }, [b](const QString& t) { b->setText(t); }});
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            items.push_back({g, [g] { return g->title(); }, [g](const QString& t) { g->setTitle(t); }});
        } else if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && l->buddy() != nullptr) {
            items.push_back({l, [l] { return l->text(); }, [l](const QString& t) { l->setText(t); }});
        }
    }
    giveLetters(items);
}

void MakeMenuMnemonicsUnique(QMenu* menu) {
    if (menu == nullptr) return;
    std::vector<Captioned> items;
    for (QAction* a : menu->actions()) addAction(items, a);
    giveLetters(items);
}

}  // namespace yov
