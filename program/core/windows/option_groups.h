// Option buttons (radio buttons) in groups, as a dialog's keyboard reaches them: Tab comes to a
// group on its chosen option (on its first while none is chosen), and the arrow keys move and
// choose within it. Qt puts every option in the tab chain, so Tab stopped on each option of a
// group in turn, on unchosen ones first.
#pragma once

class QWidget;

namespace yov {

// Keeps the tab chain of the window's option groups (the auto-exclusive options of one parent
// widget) on each group's chosen option, now and whenever the choice changes.
void TabToChosenOptions(QWidget* window);

}  // namespace yov
