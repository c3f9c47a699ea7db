// The program's script reader: what a read starts from, and what the program does for a read
// (the error report, the stock, the picture cache, the pause while music plays).
#include <chrono>
#include <thread>

#include "lumvatek/shared.h"
#include "program/core/params/param_expr.h"
#include "program/core/binding/stock_index.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/error_report.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/program_error.h"
#include "program/scene/script_reader.h"
#include "program/scene/script_reader_calls.h"
#include "program/stock_data/stock_loading.h"
#include "program/core/pictures/picture_cache.h"
#include "program/scene/scene_part.h"

namespace yov {
namespace {

// Passed as the position argument of ReportError for every failure reported during a script read,
// together with an empty text and the flags below.
constexpr int32_t kReadPosition = 31006;
constexpr int32_t kReadReportFlags = 0x3000040;  // information icon, logged

}  // namespace

// Settings are kept per show mode, and a nonzero ShowMode selects the full-screen slot, so each
// mode keeps its own Random, SkipErr and SpeedFactor. ResetForRead takes this snapshot at the
// start of every read.
ScriptStart CurrentScriptStart() {
    const ProgramState& st = programState();
    const int mode = st.run.ShowMode != 0 ? kFullScreenMode : kWindowMode;
    ScriptStart s;
    s.Random = st.settings.Show.Random[mode];
    s.SkipErr = st.settings.Show.SkipErr[mode];
    s.SpeedFactor = st.settings.Show.SpeedFactor[mode];
    s.UseDefDir = st.settings.UseDefDir;
    s.Music = st.settings.Music;
    // Until the show window exists its size is taken as the screen's.
    s.ScreenWidth = s.WindowWidth = st.machine.ScreenWidthPx;
    s.ScreenHeight = s.WindowHeight = st.machine.ScreenHeightPx;
    s.InWindow = mode == kWindowMode;
    s.FullScreen = mode == kFullScreenMode;
    // This is true only for a full-screen show started in screen saver mode. $SPLASH lines are
    // obeyed only in that case.
    s.ScreenSaverFullScreen = mode == kFullScreenMode && st.road.ScreenSaverMode != 0;
    s.LabelHeight = scriptShowCalls().labelHeight();
    return s;
}

void ScriptReadServices::report(int32_t number, const std::u16string& message) {
    ReportError(PendingError{number, message}, kReadPosition, u"", kReadReportFlags);
}

void ScriptReadServices::nameStock(const std::u16string& name) { SetStockName(name); }

// The stock index is built only after LoadStock, so it covers the stock just loaded. ReadScript
// calls this once the whole script has been read and the macros sorted.
void ScriptReadServices::loadStock() {
    LoadStock(0);
    EnsureStockIndex();
}

void ScriptReadServices::openPictureCache() {
    OpenPictureCache();
    ProgramState& st = programState();
    // With a nonzero cache mode the picture fields stay as they are. With mode 0 the loop clears
    // the picture reference and size of entries 1 to StockCount, bounded by the array length.
    // Entry 0 is never touched.
    if (st.scene.CacheMode != 0) return;
    for (int32_t i = 1; i <= st.Shared.StockCount && i < st.Arrays.Stock.length(); ++i) {
        StockEntry& e = st.Arrays.Stock[i];
        e.PictureRef = 0;
        e.PicField16 = 0;
        e.Width = 0;
        e.PicField20 = 0;
        e.Height = 0;
    }
}

// ReadScript calls this every 100 lines while music is on, so the 1 ms sleep gives the music time
// to play during a long read.
void ScriptReadServices::pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

ScriptReader& scriptReader() { return *program().scene->reader; }

// The reader returns -1 when a read succeeds and 0 when it fails, so any nonzero result counts as
// success.
bool ReadScript(const std::u16string& path, uint8_t headerMode, StockLine stockLine) {
    return scriptReader().ReadScript(path, headerMode, stockLine) != 0;
}

}  // namespace yov
