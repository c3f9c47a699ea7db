/*
 * Shows texts in the text window, places and closes it, and keeps the scene's config file,
 * directory and key together. It also fills the language menu and collects the engine's display
 * modes. A picture description becomes text via GetDescriptionText and goes through
 * ShowTextWindow, which measures it, sizes the window with TextWindowPlacement and shows it
 * modally, with each step guarded by skipOnError. RunMode, set while showing, decides whether
 * CloseTextWindow may close the window.
 */
#include "program/core/startup/main_module.h"

#include <QMenuBar>
#include <QWidget>

#include <algorithm>

#include "platform/codepage.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "program/core/params/descriptions.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/state/program_state.h"
#include "program/core/windows/progress.h"
#include "program/core/startup/service_window.h"
#include "program/core/settings/split_file_path.h"
#include "program/core/state/show_parts.h"
#include "program/core/windows/window_dispatch.h"
#include "program/core/state/window_parts.h"
#include "program/core/state/window_system.h"

namespace yov {

namespace {

constexpr uint8_t kDetailedMask = 42;
constexpr uint8_t kShortMask = 34;
constexpr uint8_t kModalText = 2;
constexpr uint8_t kModalOverShow = 3;
constexpr uint8_t kLanguageMenu = 9;
constexpr int32_t kLanguageCommand = 5265;
constexpr int kMinModeWidth = 640;
constexpr int kMinModeHeight = 480;

int32_t roundedTwips(double v) { return plat::clampToInt32(v); }

// A step of the text window that fails is skipped; the rest goes on.
template <class Step>
void skipOnError(Step step) noexcept {
    try {
        step();
    } catch (...) {}
}

}  // namespace

void ShowPictureDescription(int32_t stockIndex, bool detailed, uint8_t mode) {
    // Stock index 0 shows no text: it only ends the progress display.
    if (stockIndex == 0) {
        progressDisplay().EndProgress();
        return;
    }
    const std::u16string text = GetDescriptionText(stockIndex, detailed ? kDetailedMask : kShortMask, u"\r\n");
    if (text.empty()) return;
    const SharedArrays& a = programState().Arrays;
    // A stock index missing from the array gives an empty caption, while the text is still shown.
    const std::u16string caption = a.Stock.has(stockIndex) ? a.Stock[stockIndex].Name : std::u16string();
    // A description is the stock's: saved, it goes beside the stock file by default.
    ShowTextWindow(text, caption, mode, programState().scene.StockDir);
}

TextWindowPlace TextWindowPlacement(size_t length, int32_t textWidthTw, int32_t textHeightTw, int32_t screenWidthTw,
                                    int32_t screenHeightTw) {
    int64_t w = textWidthTw;
    // A long text is measured only for width, so its height is taken as the full screen height and
    // then held to 90% below. For example, on a 19200 × 14400 screen the height becomes 14400 +
    // 480 = 14880, which exceeds 12960, so it is set to 12960 and the width grows by 255.
    int64_t h = length > kMeasuredPiece ? screenHeightTw : textHeightTw;
    // A width of 0, such as after failed measuring, means the full screen width, which the 90%
    // limit then reduces.
    if (w == 0) w = screenWidthTw;
    h += 480;
    w += 900;
    if (h > 0.9 * screenHeightTw) {
        h = roundedTwips(0.9 * screenHeightTw);
        w += 255;  // room for the vertical scroll bar
    }
    if (w > 0.9 * screenWidthTw) w = roundedTwips(0.9 * screenWidthTw);
    TextWindowPlace p;
    p.width = static_cast<int32_t>(w);
    p.height = static_cast<int32_t>(h);
    // Centred. With a 6000 × 3000 text on a 19200 × 14400 screen: w = 6900, h = 3480, left = 6150
    // and top = 5460.
    p.left = static_cast<int32_t>((screenWidthTw - w) / 2);
    p.top = static_cast<int32_t>((screenHeightTw - h) / 2);
    return p;
}

void ShowTextWindow(const std::u16string& text, const std::u16string& caption, uint8_t mode,
                    std::u16string_view folder) {
    ProgramState& st = programState();
    if (st.run.BatchMode != 0) {
        // Under DirectDraw the full-screen show draws the text itself.
        if (text.empty())
            progressDisplay().EndProgress();
        else
            showParts().overlayText(text);
        return;
    }
    // From here on a step that fails is skipped: a text window that cannot be shown leaves the
    // program running.
    WindowParts& windows = windowParts();
    int32_t w = 0;
    int32_t h = 0;
    skipOnError([&] {
        // For a long text only the widest piece counts; h stays 0, and the placement ignores it.
        if (text.size() <= kMeasuredPiece) {
            windows.measureText(text, w, h);
        } else {
            for (size_t from = 0; from < text.size(); from += kMeasuredPiece) {
                int32_t pw = 0;
                int32_t ph = 0;
                windows.measureText(std::u16string_view(text).substr(from, kMeasuredPiece), pw, ph);
                w = std::max(w, pw);
            }
        }
    });
    const TextWindowPlace p = TextWindowPlacement(text.size(), w, h, ScreenWidthTw(), ScreenHeightTw());
    // Over-show mode is kept only when ShowMode is 1 and bit 0x01 of RunFlags is set; otherwise it
    // falls back to the modal text mode.
    if (mode == kModalOverShow && !(st.run.ShowMode == 1 && (st.run.RunFlags & 0x01) != 0)) mode = kModalText;
    // CloseTextWindow reads RunMode: with 1 the window is closed only when forced.
    st.run.RunMode = mode;
    const bool overShow = mode == kModalOverShow;
    // Each step on its own, so that a window that fails still ends the modal state over the show.
    skipOnError([&] {
        if (overShow) showParts().beginModalOverShow();
    });
    skipOnError([&] {
        windows.showTextWindow(
            TextWindowRequest{p.left, p.top, p.width, p.height, text, caption, mode, std::u16string(folder)});
    });
    skipOnError([&] {
        if (overShow) showParts().endModalOverShow();
    });
}

void CloseTextWindow(int16_t& force) {
    const WindowSlot& s = programState().WindowTable[kTextWindowSlot];
    if (s.inUse == 0 || s.window == nullptr) return;
    if (programState().run.RunMode == 1 && force == 0) return;
    UnloadSlotWindow(kTextWindowSlot);
}

std::u16string MakeConfigKeyName(std::u16string_view file) {
    if (file.empty()) return {};
    // The prefix is five characters, so the replacement from index 5 changes only the file's
    // backslashes: "C:\a\b.cfg" becomes "\Cnf\C:|a|b.cfg".
    std::u16string key = u"\\Cnf\\" + std::u16string(file);
    std::replace(key.begin() + 5, key.end(), u'\\', u'|');
    return key;
}

void SetConfigFile(std::u16string_view file) {
    ProgramState& ms = programState();
    ms.scene.ConfigFile = std::u16string(file);
    // SplitFilePath leaves its result in programState().split, which is read on the next line.
    SplitFilePath(file);
    programState().scene.ConfigDir = programState().split.SplitDir;
    ms.scene.ConfigKey = MakeConfigKeyName(ms.scene.ConfigFile);
}

void FillLanguageMenu() {
    ProgramState& st = programState();
    const int32_t count = st.Shared.LanguageCount;
    // The loop stops at the first index the array lacks, even below LanguageCount. Menu items are
    // numbered from 0.
    for (int32_t i = 1; i <= count && st.Arrays.Languages.has(i); ++i) {
        const std::u16string name = PickLangText(st.Arrays.Languages[i].Names, u"");
        lv::SetMenuItem(kLanguageMenu, i - 1, plat::utf16ToUtf8(name).c_str(), 0);
        lv::CheckItem(kLanguageMenu, i - 1, i == st.Shared.CurrentLanguage ? 1 : 0);
    }
    // Choosing a language is only enabled when there are at least two.
    lv::EnableMenu(kLanguageCommand, count >= 2 ? 1 : 0);
    if (SettingsDialogOpen()) {
        // The settings dialog's menu bar is repainted so that the new item texts and checks
        // appear.
        QMenuBar* bar = windowSystem().menuBarOf == nullptr
                            ? nullptr
                            : windowSystem().menuBarOf(st.WindowTable[kSettingsSlot].window);
        if (bar != nullptr) bar->update();
    }
}

int32_t AddDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate) noexcept {
    ProgramState& ms = programState();
    // A full table or a mode smaller than 640 × 480 is ignored, and so is an exact duplicate
    // below.
    if (ms.modes.ModeCount >= kMaxDisplayModes || width < kMinModeWidth || height < kMinModeHeight) return 0;
    for (int32_t i = 1; i <= ms.modes.ModeCount; ++i) {
        const auto k = static_cast<size_t>(i);
        if (ms.modes.ModeWidth[k] == width && ms.modes.ModeHeight[k] == height &&
            ms.modes.ModeDepth[k] == bitsPerPixel && ms.modes.ModeRefresh[k] == refreshRate)
            return 0;
    }
    // Pre-increment: the modes fill indices from 1 and index 0 stays unused.
    const auto k = static_cast<size_t>(++ms.modes.ModeCount);
    ms.modes.ModeWidth[k] = width;
    ms.modes.ModeHeight[k] = height;
    ms.modes.ModeDepth[k] = bitsPerPixel;
    ms.modes.ModeRefresh[k] = refreshRate;
    return 0;
}

}  // namespace yov
