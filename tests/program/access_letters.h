// The access letters a shown window offers (its menu bar's and its shown controls', read with
// Qt's own rule), and the keys that use them on the window as a user presses them.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace access_test {

inline QKeyCombination LetterOf(const QString& caption) {
    const QKeySequence s = QKeySequence::mnemonic(caption.section(QLatin1Char('\t'), 0, 0));
    return s.isEmpty() ? QKeyCombination() : s[0];
}

// Each letter claimed twice or more, with its claimants' captions.
inline std::vector<std::string> SharedLetters(QWidget* window, QMenuBar* bar) {
    std::map<int, std::vector<QString>> owners;
    auto add = [&](const QString& caption) {
        const QKeyCombination k = LetterOf(caption);
        if (k.key() != Qt::Key_unknown && k.key() != 0) owners[k.toCombined()].push_back(caption);
    };
    if (bar != nullptr) {
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && a->isVisible()) add(a->text());
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window)) add(b->text());
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->isVisibleTo(window)) add(g->title());
    std::vector<std::string> shared;
    for (const auto& [key, captions] : owners) {
        if (captions.size() < 2) continue;
        std::string line;
        for (const QString& c : captions) line += "'" + c.toStdString() + "' ";
        shared.push_back(line);
    }
    return shared;
}

// The captions of the buttons and check boxes the window shows that have no access letter:
// commands a click reaches that no key reaches.
inline std::vector<std::string> CommandsWithoutLetters(QWidget* window) {
    std::vector<std::string> without;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty() || qobject_cast<QRadioButton*>(b) != nullptr) continue;
        const QKeyCombination k = LetterOf(b->text());
        if (k.key() == Qt::Key_unknown || k.key() == 0) without.push_back(b->text().toStdString());
    }
    return without;
}

// Presses the access key of each enabled item of the bar that opens a menu on the shown
// window, as a user would, and gives back the captions of those whose menu did not open.
inline std::vector<std::string> MenusNotOpenedByTheirKeys(QWidget* window, QMenuBar* bar) {
    std::vector<std::string> missed;
    window->activateWindow();
    if (!QTest::qWaitFor([window] { return window->isActiveWindow(); })) return {"the window never became active"};
    for (QAction* a : bar->actions()) {
        if (a->isSeparator() || !a->isEnabled() || a->menu() == nullptr) continue;
        const QKeyCombination k = LetterOf(a->text());
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
        QTest::keyClick(target, k.key(), k.keyboardModifiers());
        QApplication::processEvents();
        if (QApplication::activePopupWidget() != a->menu()) missed.push_back(a->text().toStdString());
        for (int i = 0; i < 5 && QApplication::activePopupWidget() != nullptr; ++i)
            QApplication::activePopupWidget()->close();
        QApplication::processEvents();
    }
    return missed;
}

}  // namespace access_test
