/*
 * Deletes the program's kept windows on whichever ends first: the KeptWindows destructor deletes
 * them while an application object still exists, and DropKeptWindowsWithApplication registers a Qt
 * post routine that deletes the windows of the program in force when the application object goes
 * first.
 */
#include "program/core/windows/kept_windows.h"

#include <QCoreApplication>

#include "program/core/windows/input_box.h"
#include "program/core/windows/msgbox_frm.h"
#include "program/core/windows/progress.h"
#include "program/core/windows/tip_frm.h"
#include "program/core/windows/windows_part.h"

namespace yov {

namespace {

void dropKeptWindowsInForce() {
    if (detail::programInForce != nullptr) keptWindows().drop();
}

}  // namespace

KeptWindows::KeptWindows() = default;

KeptWindows::~KeptWindows() {
    if (QCoreApplication::instance() != nullptr) drop();
}

void KeptWindows::drop() {
    progress.reset();
    delete tip.data();
    delete inputBox.data();
    delete messageBox.data();
}

KeptWindows& keptWindows() { return *program().windows->kept; }

void DropKeptWindowsWithApplication() {
    // Once in the application's list, however many programs made kept windows before.
    qRemovePostRoutine(dropKeptWindowsInForce);
    qAddPostRoutine(dropKeptWindowsInForce);
}

}  // namespace yov
