/*
 * Keeps the show window's calls as one unowned pointer in the show part; installing hands back the
 * one before so the caller can put it back.
 */
#include "program/show/show_window_calls.h"
#include "program/show/show_part.h"

namespace yov {

namespace {

ShowWindowCalls*& installed() { return program().show->windowCalls; }

}  // namespace

ShowWindowCalls* showWindowCalls() { return installed(); }

ShowWindowCalls* InstallShowWindowCalls(ShowWindowCalls* calls) {
    ShowWindowCalls* previous = installed();
    installed() = calls;
    return previous;
}

}  // namespace yov
