// The records of the program's core in one object: the service window and its record, the window
// placement, the help file, the vehicle picture parts, the picture descriptions' work values,
// the modal depth, the tracked control and the folder the file dialog starts in.
//
// The program object holds one (program.h). restart() sets them back to a start's values
// together with the program state in force (program_state.h) and the records shared with the
// engine, which keep their addresses: the tests' main does so around every test.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "program/core/state/description_state.h"
#include "program/core/state/help_files.h"
#include "program/core/state/modal_state.h"
#include "program/core/state/mouse_tracking_state.h"
#include "program/core/state/picture_parts.h"
#include "program/core/state/placement_state.h"
#include "program/core/state/program_state.h"
#include "program/core/state/service_state.h"

namespace yov {

struct CoreState {
    ServiceState service;
    PlacementState placement;
    HelpFiles help;
    PicPartPool pictureParts;
    DescriptionState descriptions;
    ModalState modal;
    MouseTrackingState mouse;
    QString fileDialogFolder;  // where the file dialog opens when the flags name no folder
    // The service window once loaded (program/core/startup/service_window.h), the owner of the
    // program's windows. A restart keeps it: the window goes with UnloadServiceWindow alone.
    QPointer<QWidget> serviceWindow;

    // Back to the values of a program that has just started: these records, the program state
    // in force and the records shared with the engine.
    void restart();
};

CoreState& coreState();

}  // namespace yov
