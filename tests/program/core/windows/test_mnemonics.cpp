// Access letters: a caption keeps its letter while it is free, else takes the first free
// first letter of a word, then any free letter, else none; a menu's items get letters of their
// own each time it opens.
#include "program/core/windows/mnemonics.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <string>

namespace {

TEST(Mnemonics, ACaptionTakesTheFirstFreeLetter) {
    const struct {
        const char* caption;
        const char* taken;
        const char* shown;
    } cases[] = {
        {"&Use", "", "&Use"},
        {"&Use", "U", "U&se"},
        {"&Use", "US", "Us&e"},
        {"&O.K.", "O", "O.&K."},
        {"Fix - &continued", "C", "&Fix - continued"},
        {"Load && Sa&ve", "VL", "Load && &Save"},
        {"&Find\tCTLR+F", "F", "F&ind\tCTLR+F"},
        {"&Go", "GO", "Go"},
        {"Plain", "", "Plain"},
        {"Plain", "P", "Plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " with " + c.taken + " taken");
        QSet<QChar> taken;
        for (const char* t = c.taken; *t != 0; ++t) taken.insert(QChar(*t));
        const QString shown = yov::WithFreeMnemonic(QString::fromUtf8(c.caption), taken);
        EXPECT_EQ(shown.toStdString(), c.shown);
        const QChar letter = yov::MnemonicOf(shown);
        if (!letter.isNull()) {
            EXPECT_TRUE(taken.contains(letter)) << "the letter given is taken now";
        }
    }
}

TEST(Mnemonics, AMenusItemsShareNoLetterAndAChangedCaptionStartsAfresh) {
    QMenu menu;
    QAction* first = menu.addAction(QStringLiteral("&New Window\tCtrl+W"));
    QAction* second = menu.addAction(QStringLiteral("&New Window from here\tShft+W"));
    yov::MakeMenuMnemonicsUnique(&menu);
    EXPECT_EQ(first->text().toStdString(), "&New Window\tCtrl+W");
    EXPECT_EQ(second->text().toStdString(), "New &Window from here\tShft+W");
    yov::MakeMenuMnemonicsUnique(&menu);
    EXPECT_EQ(second->text().toStdString(), "New &Window from here\tShft+W") << "a second run changes nothing";
    first->setText(QStringLiteral("&Open"));
    yov::MakeMenuMnemonicsUnique(&menu);
    EXPECT_EQ(second->text().toStdString(), "&New Window from here\tShft+W") << "its own letter is free again";
}

}  // namespace
