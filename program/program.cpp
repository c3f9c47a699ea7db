// The Program's making and ending (program/core/state/program.h): the one file that sees the
// part of every folder of the program.
#include "program/core/state/program.h"

#include "program/core/pictures/pictures_part.h"
#include "program/core/state/core_state.h"
#include "program/core/state/window_system.h"
#include "program/core/params/params_part.h"
#include "program/core/startup/startup_part.h"
#include "program/core/state/program_clock.h"
#include "program/core/state/program_state.h"
#include "program/core/state/show_parts.h"
#include "program/core/state/startup_parts.h"
#include "program/core/state/upper_calls.h"
#include "program/core/state/window_parts.h"
#include "program/core/texts/texts_part.h"
#include "program/core/windows/windows_part.h"
#include "program/dialogs/dialogs_part.h"
#include "program/scene/scene_part.h"
#include "program/show/show_part.h"
#include "program/stock/stock_part.h"
#include "program/stock_data/stock_data_part.h"
#include "program/trains/trains_part.h"
#include "program/show_data/show_data_part.h"
#include "program/ui/ui_part.h"

namespace yov {

Program::Program() : inForce_(this) {
    core = std::make_unique<CoreState>();
    windowSystem = std::make_unique<WindowSystem>();
    texts = std::make_unique<TextsPart>();
    windows = std::make_unique<WindowsPart>();
    pictures = std::make_unique<PicturesPart>();
    params = std::make_unique<ParamsPart>();
    startup = std::make_unique<StartupPart>();
    stockData = std::make_unique<StockDataPart>();
    scene = std::make_unique<ScenePart>();
    showData = std::make_unique<ShowDataPart>();
    trains = std::make_unique<TrainsPart>();
    show = std::make_unique<ShowPart>();
    stock = std::make_unique<StockBrowserPart>();
    dialogs = std::make_unique<DialogsPart>();
    ui = std::make_unique<UiPart>();
}

Program::~Program() {
    ui.reset();
    dialogs.reset();
    stock.reset();
    show.reset();
    trains.reset();
    showData.reset();
    scene.reset();
    stockData.reset();
    startup.reset();
    params.reset();
    pictures.reset();
    windows.reset();
    texts.reset();
}

}  // namespace yov
