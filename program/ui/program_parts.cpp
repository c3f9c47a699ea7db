/*
 * Connects the core's three part interfaces (show, window and start-up) to the UI's own functions.
 * Each interface gets a small final class whose overrides forward to a free function of the UI.
 * UseProgramParts creates one object of each class and gives ownership to the UI part. It then
 * installs raw pointers to the same objects so the core reaches them through Installed<>. The
 * installed pointers stay good only while the UI part still holds the objects, and core calls
 * through them need UseProgramParts to have run first.
 */
#include "program/ui/program_parts.h"

#include <string>
#include <vector>

#include "program/core/state/startup_parts.h"
#include "program/core/state/show_parts.h"
#include "program/core/state/window_parts.h"
#include "program/core/settings/settings_table.h"
#include "program/scene/script_reader.h"
#include "program/show/run_show.h"
#include "program/show/show_input.h"
#include "program/stock/recent_files.h"
#include "program/stock_data/stock_loading.h"
#include "program/ui/cfg_frm.h"
#include "program/ui/password_dialog.h"
#include "program/ui/preview_window.h"
#include "program/ui/show_input_wiring.h"
#include "program/ui/stock_frm.h"
#include "program/ui/text_window.h"
#include "program/ui/ui_part.h"

namespace yov {

namespace {

class ProgramShowParts final : public ShowParts {
public:
    // The script is copied into a local, and RunShow gets zeros for its last two arguments.
    void runShow(uint8_t mode, const std::u16string& script) override {
        std::u16string file = script;
        RunShow(mode, file, 0, 0);
    }
    void showPreview(uintptr_t parentWindow) override { ShowPreviewWindow(parentWindow); }
    void showSetPassword() override { ShowSetPasswordModal(); }
    void keyCommand(int16_t code, int32_t value) override { ScrKeyCommand(code, value); }
    // The flag argument is not touched, so the caller's value comes back unchanged.
    void closeRequest(uint8_t&) override { ShowCloseRequest(); }
    void beginModalOverShow() override { BeginModalOverShow(); }
    void endModalOverShow() override { EndModalOverShow(); }
    // Nothing is drawn here. The text waits in the show's input as pending, with a text display
    // request, for the show to act on.
    void overlayText(const std::u16string& text) override {
        showInput().PendingText = text;
        showInput().DisplayRequest = display_request::kText;
    }
    // The About window's version line names the script's version.
    std::u16string scriptVersionText() override { return scriptReader().S.Run.VersionText; }
};

class ProgramWindowParts final : public WindowParts {
public:
    void showSettings() override { ShowCfg(); }
    void showStockBrowser() override { OpenStockWindow(); }
    void measureText(std::u16string_view text, int32_t& width, int32_t& height) override {
        MeasureText(text, width, height);
    }
    void showTextWindow(const TextWindowRequest& request) override { ShowTextWindowFor(request); }
    void appendToLogView(const std::u16string& line) override { AppendToLogView(line); }
};

class ProgramStartupParts final : public StartupParts {
public:
    // Any list number other than kStockRecentList goes to the script list. The list is loaded
    // first, so new names join what was saved, and it is saved once after all adds, even when
    // names is empty. Each name whose add does not return kRecentAdded gives the list's
    // lastRefusal to the result, in the order of names.
    std::vector<std::u16string> addRecentFiles(int list, const std::vector<std::u16string>& names) override {
        RecentList& recent = recentLists()[static_cast<size_t>(list == kStockRecentList ? kStockList : kScriptList)];
        LoadRecentList(recent);
        std::vector<std::u16string> refused;
        for (const std::u16string& name : names) {
            if (AddRecentFile(name, recent, true) != kRecentAdded) refused.push_back(recent.lastRefusal);
        }
        SaveRecentList(recent);
        return refused;
    }
    void setStockName(const std::u16string& name) override { SetStockName(name); }
    void loadStock() override { LoadStock(-1); }
};

}  // namespace

// The UI part owns the three objects; the Installed<> slots get only raw pointers to them, so
// these must not be used after the UI part drops them.
void UseProgramParts() {
    UiPart& ui = *program().ui;
    ui.showParts = std::make_unique<ProgramShowParts>();
    ui.windowParts = std::make_unique<ProgramWindowParts>();
    ui.startupParts = std::make_unique<ProgramStartupParts>();
    Installed<ShowParts>() = ui.showParts.get();
    Installed<WindowParts>() = ui.windowParts.get();
    Installed<StartupParts>() = ui.startupParts.get();
}

}  // namespace yov
