// A stop (what SIGTERM and SIGINT turn into on the main thread, OnTerminateRequest) with each
// kind of window shown that the whole program on an X server cannot reach by keys alone: the
// About window and a modal text window (both of the window table, hidden by the stop and then
// destroyed by their callers without a close), a text window without a loop of its own, the
// run-time dialog, the file and folder choosers, the progress window (modal, and over a long
// load that polls the cancel flag), the message and input boxes, the password dialogs. Each
// call returns to its caller, the window table keeps no entry of a window that is gone, and
// the shutdown ends the process with status 0 and no window left on the screen. The whole
// program under the real signals is tests/e2e/test_stop_signals_xvfb.cpp.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "modal_driver.h"
#include "process_end_stand_ins.h"
#include "program/core/startup/main_module.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/startup/terminate_signal.h"
#include "program/core/state/upper_calls.h"
#include "program/core/windows/file_dialog.h"
#include "program/core/windows/folder_chooser.h"
#include "program/core/windows/input_box.h"
#include "program/core/windows/msgbox.h"
#include "program/core/windows/progress.h"
#include "program/dialogs/dialogs_state.h"
#include "program/ui/about_window.h"
#include "program/ui/password_dialog.h"
#include "program/ui/program_parts.h"
#include "program/ui/runtime_dialog_view.h"
#include "startup_fixture.h"
#include "stock_loading_fixture.h"

namespace {

constexpr uint8_t kModalText = 2;

// The visible top-level windows but the service window.
std::vector<QWidget*> shownWindows() {
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != yov::serviceWindowIfLoaded()) shown.push_back(w);
    }
    return shown;
}

// Asks the program to stop once a window is on the screen. Should none come, or the stop
// leave it there, the test fails and every window is hidden so that its loop returns.
class StopWhenShown {
public:
    StopWhenShown() {
        clock_.start();
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(2);
    }

private:
    void look() {
        if (!asked_ && !shownWindows().empty()) {
            asked_ = true;
            clock_.restart();
            stopped_.start();
            yov::OnTerminateRequest();
            return;
        }
        if (clock_.elapsed() < 3000) return;
        poll_.stop();
        ADD_FAILURE() << (asked_ ? "a window stayed after the stop" : "nothing was shown to stop");
        for (QWidget* w : shownWindows()) w->hide();
    }

public:
    // Since the stop was asked for.
    qint64 sinceStopMs() const { return stopped_.isValid() ? stopped_.elapsed() : -1; }

private:
    QTimer poll_;
    QElapsedTimer clock_;
    QElapsedTimer stopped_;
    bool asked_ = false;
};

class StopWithWindow : public stock_load_test::StockLoadTest {
protected:
    void SetUp() override {
        StockLoadTest::SetUp();
        startup_test::resetStartupState();
        savedCalls_ = yov::upperCalls();
        yov::UseProgramParts();
        yov::WireAbout();
    }
    void TearDown() override {
        for (QWidget* w : shownWindows()) w->hide();
        startup_test::resetStartupState();
        yov::upperCalls() = savedCalls_;
        StockLoadTest::TearDown();
    }
    yov::UpperCalls savedCalls_;

    // Every entry of the window table points at a window that still exists.
    static std::string deadEntries(const std::vector<QPointer<QWidget>>& alive) {
        std::string dead;
        const auto& table = yov::programState().WindowTable;
        for (size_t slot = 0; slot < table.size(); ++slot) {
            if (table[slot].window == nullptr) continue;
            bool found = false;
            for (const QPointer<QWidget>& w : alive) found = found || w.data() == table[slot].window;
            if (!found) dead += " " + std::to_string(slot);
        }
        return dead;
    }

    bool runUntilEnded(int ms = 2000) {
        QElapsedTimer t;
        t.start();
        while (ends_.codes.empty() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !ends_.codes.empty();
    }

    program_test::RecordedProcessEnds ends_;
    program_test::WindowMsgBoxes realBoxes_;  // the stop must reach the box's own loop
    yov_test::ModalWatchdog watchdog_;
};

// The run-time dialog's fields: a text field and the button row.
void fillRuntimeDialog() {
    yov::DialogService& ds = yov::dialogService();
    ds.DialogFields.assign(4, yov::DialogField{});
    ds.DialogFields[1].FieldFlags = yov::dlg_flag::kGroup;
    ds.DialogFields[1].LinkIndex = 2;
    ds.DialogFields[2].FieldFlags = yov::dlg_flag::kTextField;
    ds.DialogFields[2].NextField = 3;
    ds.DialogFields[2].FieldCaption = u"Name";
    ds.DialogFields[3].FieldFlags = yov::dlg_flag::kButtonRow;
    ds.DialogFieldCount = 3;
}

// A long load as the stock loader runs one: steps that let the events run and end on the
// cancel flag.
void longLoad() {
    yov::ProgressDisplay& progress = yov::progressDisplay();
    progress.BeginProgress(u"Loading", u"Stock", u"", false);
    QElapsedTimer t;
    t.start();
    while (yov::programState().Shared.CancelLoad == 0 && t.elapsed() < 5000) {
        progress.StepProgress(0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    progress.EndProgress();
}

TEST_F(StopWithWindow, EveryKindEndsThroughTheShutdownWithStatusZero) {
    struct Case {
        const char* name;
        std::function<void()> open;  // shows the window; returns once its caller would go on
    };
    const std::vector<Case> cases = {
        {"the About window", [] { yov::ShowAboutWindow(); }},
        {"a modal text window", [] { yov::ShowTextWindow(u"$STOCK demo.stk\r\n", u"Script", kModalText); }},
        {"a text window", [] { yov::ShowTextWindow(u"A description\r\n", u"Entry", 0); }},
        {"the run-time dialog",
         [] {
             fillRuntimeDialog();
             yov::DlgFrm dialog;
             dialog.DlgShow();
         }},
        {"the file chooser",
         [] {
             std::u16string path;
             yov::GetFileFilter(u"Open", 0x800, path);
         }},
        {"the folder chooser", [] { yov::BrowseForFolder("/", nullptr, u"Folder"); }},
        {"the progress window of a long load", [] { longLoad(); }},
        {"the message box", [] { yov::ShowMsgBox(u"File not found", yov::msgbox::kOk); }},
        {"the input box", [] { yov::ShowInputBox(u"Name:", u"", u"default"); }},
        {"the screen-saver password question", [] { yov::ShowGetPasswordModal(); }},
        {"the password setting", [] { yov::ShowSetPasswordModal(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        yov::ProgramState& st = yov::programState();
        st.run.EndRequest = 0;
        st.run.StopRequest = 0;
        st.Shared.CancelLoad = 0;
        yov::serviceState().DeferredAction = 0;
        ends_.codes.clear();

        const StopWhenShown stopping;
        c.open();
        // What the caller has left after its call: the windows that still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QPointer<QWidget>> alive;
        for (QWidget* w : QApplication::topLevelWidgets()) alive.emplace_back(w);
        EXPECT_EQ(deadEntries(alive), "") << "window table entries of windows that are gone";
        EXPECT_TRUE(runUntilEnded()) << "the shutdown came";
        std::printf("[ ended    ] %s: status %d, %lld ms after the stop\n", c.name,
                    ends_.codes.empty() ? -1 : ends_.codes[0], static_cast<long long>(stopping.sinceStopMs()));
        EXPECT_EQ(ends_.codes, std::vector<int32_t>{0});
        EXPECT_TRUE(shownWindows().empty()) << shownWindows().size() << " windows still shown";
        EXPECT_EQ(yov::modalState().ModalDepth, 0);
        startup_test::resetStartupState();
    }
}

}  // namespace
