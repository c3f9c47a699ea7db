// SIGTERM (how the X screen-saver daemons end a hack) and SIGINT (Ctrl+C in a terminal) end
// the program whatever it shows: a running show stops and stores what it stores on Esc, every
// modal loop (message box, password dialog, popup menu, file dialog) returns to its caller,
// and the deferred shutdown follows on the main thread with exit status 0.
//
// The signal handler itself only writes a byte to a pipe, which the main thread reads in
// whatever event loop runs, and sets a flag that long reads, which take no events, ask
// (TerminateRequested). It also arms a hard bound: should the main thread not get there
// (work that neither takes events nor asks, a hang), the process ends with status 0 when the
// bound runs out, 1.5 s after the first signal, saying so on standard error
// (kHardBoundMessage). The settings are written whole or not at all (a temporary file
// renamed), and the locks go with the process, so nothing is left broken.
#pragma once

class QObject;

namespace yov {

// The start of the line the hard bound writes to standard error when it ends the process.
inline constexpr const char* kHardBoundMessage = "yov: the stop was not heard within";

// Catches the two signals from now on. Until InstallTerminateHandler, a signal only waits in
// the pipe, under the hard bound. Repeated calls change nothing.
void InstallTerminateSignals();
// Catches them (InstallTerminateSignals) and hands them to OnTerminateRequest on the main
// thread; the notifier lives as a child of owner. Repeated calls move it.
void InstallTerminateHandler(QObject* owner);
// Back to the signals' default actions, the bound disarmed.
void RemoveTerminateHandler();

// Whether the program is ending on a signal, asked by long work that takes no events (reading
// a script, a stock or a picture library, in the program or through the engine's kLongWork
// event): a signal that waits for the main thread's event loop is taken now, as the event
// loop would take it (OnTerminateRequest). One atomic load when none came; once the handler
// is installed, and on the main thread only.
bool TerminateRequested();

// What a termination signal does, on the main thread: EndRequest, StopRequest and the long
// loads' cancel flag := 1, the shutdown posted (it waits for a running show to end), and every
// modal loop ended.
void OnTerminateRequest();

}  // namespace yov
