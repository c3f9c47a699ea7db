// Access letters ("&Use": Alt+U) of a window's menu bar and controls, one owner per letter.
//
// Captions come from the language's texts, and two of them may claim one letter: Qt then only
// moves the focus between the claimants, and a menu that shares its letter with a control
// never opens. The menu bar keeps its letters; a control whose letter is taken gets the next
// free one of its caption (a word's first letter before the others), or none.
#pragma once

#include <QChar>
#include <QSet>
#include <QString>

class QMenu;
class QWidget;

namespace yov {

// The access letter of a caption, upper-cased; a null QChar when it has none ("&&" is an
// ampersand, and the accelerator text after a TAB does not count).
QChar MnemonicOf(const QString& caption);

// The caption with an access letter not in `taken`: its own when free, else the first free
// first letter of a word, else any free letter or digit; without one when every one is
// taken. A caption that names no letter keeps none, unless `giveOne` asks for one by the same
// rule. The letter given is added to `taken`.
QString WithFreeMnemonic(const QString& caption, QSet<QChar>& taken, bool giveOne = false);

// Gives the window's menu bar items and the controls it shows now (buttons, options, frames and
// labels of a box, in tab order) letters of their own; a button, option or label whose caption
// names none gets one too where one is free, so that what a click reaches has its key. Each run starts from the captions
// as they were given, so a page shown later can take back a letter a hidden page held.
void MakeMnemonicsUnique(QWidget* window);

// A window's property naming the letters or digits it keeps for keys of its own (the settings
// dialog's Alt+1 to Alt+4 turn its pages): no caption is given them.
inline constexpr const char* kReservedLetters = "yovReservedLetters";

// The same for the items of one menu.
void MakeMenuMnemonicsUnique(QMenu* menu);

}  // namespace yov
