// The small windows the program makes once and shows again and again: the message box, the
// input box, the tip and the progress display. They are the program object's (windows_part.h):
// a program made after another in the same process makes its own. They go when their program
// ends, or with the application object where that goes first (main's program outlives it).
#pragma once

#include <QPointer>

#include <memory>

namespace yov {

class MsgBxFrm;
class InBoxFrm;
class TipFrm;
class ProgressDisplay;

struct KeptWindows {
    KeptWindows();
    // Deletes them while the application object is there to delete them in.
    ~KeptWindows();
    KeptWindows(const KeptWindows&) = delete;
    KeptWindows& operator=(const KeptWindows&) = delete;

    // Watched: the shutdown unloads every window shown, these too, and the next use makes the
    // window anew.
    QPointer<MsgBxFrm> messageBox;
    QPointer<InBoxFrm> inputBox;
    QPointer<TipFrm> tip;
    std::unique_ptr<ProgressDisplay> progress;

    void drop();
};

KeptWindows& keptWindows();

// Called by whoever makes one of them: the kept windows of the program in force go before the
// application object does.
void DropKeptWindowsWithApplication();

// The kept form of that place, made and loaded on first use (again after the shutdown took it).
template <class Form>
Form* keptForm(QPointer<Form>& kept) {
    if (kept.isNull()) {
        kept = new Form;
        kept->Form_Load();
        DropKeptWindowsWithApplication();
    }
    return kept;
}

}  // namespace yov
