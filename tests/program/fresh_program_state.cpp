#include "fresh_program_state.h"

#include <QCoreApplication>
#include <QEvent>

#include <string>

#include "core_fixture.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/params/param_expr.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/canvas_hooks.h"
#include "program/core/pictures/picture_ref.h"
#include "program/core/windows/folder_chooser.h"
#include "program/core/windows/window_placement.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/state/startup_parts.h"
#include "program/core/state/upper_calls.h"
#include "program/core/params/descriptions.h"
#include "program/core/texts/script_place.h"
#include "program/core/windows/context_help.h"
#include "program/core/windows/mouse_tracking.h"
#include "program/core/state/show_parts.h"
#include "program/core/windows/utilities.h"
#include "program/core/state/window_parts.h"
#include "program/core/params/param_table.h"
#include "program/core/pictures/picture_build_state.h"
#include "program/scene/picture_slot.h"
#include "program/scene/placed_pictures.h"
#include "program/scene/script_reader.h"
#include "program/scene/script_reader_calls.h"
#include "program/stock_data/stock_state.h"
#include "program/scene/vehicle_build.h"
#include "program/show/anim_wheel.h"
#include "program/show/display_start.h"
#include "program/show_data/display_state.h"
#include "program/show/frame_step.h"
#include "program/core/state/program_clock.h"
#include "program/show/show_input.h"
#include "program/show/show_panel.h"
#include "program/show/show_records.h"
#include "program/show_data/show_state.h"
#include "program/show_data/show_view.h"
#include "program/show/show_window_rules.h"
#include "program/trains/timed_events.h"
#include "program/show/timed_object_events.h"
#include "program/trains/train_records.h"
#include "program/trains/line_params.h"
#include "program/trains/movement_modes.h"
#include "program/trains/train_picture.h"
#include "program/trains/train_start_state.h"

namespace program_test {

namespace {

// The records the program shares with the engine keep their addresses (the engine holds
// pointers into them): they are set back to a start's values before each test. After it they
// stay as the test left them until the next one starts: the test's program ends the engine's
// session with it, which needs the program's own records as the test left them.
struct FreshProgramValues {
    FreshProgramValues() { core_test::resetProgramState(); }
};

// The canvases a test made are given back to the engine as the show gives its own back.
struct FreshCanvases {
    FreshCanvases() = default;
    ~FreshCanvases() {
        for (int slot = 0; slot < yov::kCanvasSlots; ++slot) {
            if (yov::canvasSlot(slot).inUse != 0) yov::FreeCanvas(slot);
        }
    }
    FreshCanvases(const FreshCanvases&) = delete;
    FreshCanvases& operator=(const FreshCanvases&) = delete;
};

}  // namespace

struct FreshShowFamilies {
    // Given back last, when every hook table is the program's own again.
    FreshCanvases canvases;
    // The records shared with the engine, and the languages the tests read texts in.
    FreshProgramValues program;
};

FreshShowFamilies* MakeFreshShowFamilies() { return new FreshShowFamilies; }
void GiveBack(FreshShowFamilies* fresh) { delete fresh; }

FreshProgramState::FreshProgramState() : shows_(MakeFreshShowFamilies()) {}

FreshProgramState::~FreshProgramState() {
    // A service window a test left loaded goes with the test: a later test's windows would
    // take it for their owner.
    yov::UnloadServiceWindow();
    GiveBack(shows_);
    // What a test left for the event loop to delete goes now, not during a later test: a
    // window deleted late takes the dialog a later test opened over it along. The engine's
    // colour translation outlives a program start in the process: back to none, as at the
    // process's start.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    yov::lv::SetXColMethod(0, 0, 0, 0);
}

}  // namespace program_test
