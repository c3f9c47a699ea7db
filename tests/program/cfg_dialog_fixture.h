// The settings dialog as start-up opens it under the offscreen platform, over a settings file
// of the test's own: REGEDIT4 lines of the program key, where "@SCRIPT@" and "@STOCK@" stand
// for the test's scene script and stock. The process end is recorded (startup_fixture.h).
#pragma once

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QPixmap>

#include <string>

#include "platform/registry.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/startup/service_window.h"
#include "program/core/startup/startup.h"
#include "program/dialogs/dialogs_state.h"
#include "program/dialogs/cfg_state.h"
#include "program/stock_data/stock_loading.h"
#include "program/ui/program_wiring.h"
#include "program/ui/cfg_frm.h"
#include "program/ui/program_parts.h"
#include "startup_fixture.h"

namespace cfg_test {

class CfgDialogTest : public startup_test::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        yov::UseProgramParts();  // Main opens the program's own dialog
    }
    // Writes the settings: the program key's lines after its header.
    void writeSettings(std::string lines) {
        for (const char* mark : {"@SCRIPT@", "@STOCK@"}) {
            const std::string& file = std::string(mark) == "@SCRIPT@" ? script_ : stock_;
            for (size_t at = lines.find(mark); at != std::string::npos; at = lines.find(mark))
                lines.replace(at, std::string(mark).size(), file);
        }
        const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vantrel\\Yov]\n" + lines;
        const std::string dir = folder() + "/config";
        QDir().mkpath(QString::fromStdString(dir));
        QFile f(QString::fromStdString(dir + "/registry.reg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.c_str());
        f.close();
        plat::Registry::current().reopen(dir);
    }
    void TearDown() override {
        yov::PostDeferredAction(0);
        runUntilEnded();
        StartupTest::TearDown();
    }

    yov::CfgFrm* dialog() {
        return dynamic_cast<yov::CfgFrm*>(yov::programState().WindowTable[yov::kSettingsSlot].window);
    }
    // "/c" with the settings written: the dialog, or null.
    yov::CfgFrm* open() {
        yov::Main(u"/c");
        runFor(100);
        return dialog();
    }
    // "/c" with the real engine, which builds the dialog's menu bar and lists the display modes.
    yov::CfgFrm* openWithEngine() {
        coreEngine_.useLibrary();
        return open();
    }
    // Ends the program the dialog is part of, and the engine it started.
    void endWithEngine() {
        yov::PostDeferredAction(0);
        EXPECT_TRUE(runUntilEnded());
        if (yov::serviceState().EngineStarted) yov::lv::CloseDLL();
        yov::serviceState().EngineStarted = false;
    }
    void selectTab(yov::CfgFrm* cfg, int index) {
        cfg->Tab1->setCurrentIndex(index);
        runFor(30);
    }
    // The engine's own texts, menus and window procedure (each Main starts it afresh, without
    // the buffer classes an earlier test's engine had), the program's parts handed over as the
    // program does before Main, and the demo in a folder of the test's own (a cache or a backup
    // never lands in the sources) as script_ and stock_.
    void useEngineAndDemo() {
        coreEngine_.useLibrary();
        yov::ForgetBufferClasses();
        yov::WireProgram();
        const std::filesystem::path demo = folder() + "/demo";
        std::filesystem::create_directories(demo);
        for (const auto& f : std::filesystem::directory_iterator(YOV_DEMO_DATA))
            std::filesystem::copy_file(f.path(), demo / f.path().filename());
        script_ = (demo / "demo.ttt").string();
        stock_ = (demo / "demo.stk").string();
    }
    // A picture of the dialog for a person to look at, when YOV_SCREENSHOTS names a folder.
    void keepPicture(yov::CfgFrm* cfg, const char* name) {
        const QPixmap picture = cfg->grab();
        EXPECT_FALSE(picture.isNull());
        const QString dir = qEnvironmentVariable("YOV_SCREENSHOTS");
        if (!dir.isEmpty()) picture.save(dir + "/" + name);
    }

    std::string script_;
    std::string stock_;
};

}  // namespace cfg_test
