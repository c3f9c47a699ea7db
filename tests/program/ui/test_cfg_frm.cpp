// The settings dialog as "/c" opens it under the offscreen platform: built from a settings
// file of our own, every page filled from it without writing anything back, laid out by the
// rectangles of its measured captions, and an error while loading leaving it able to store.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QKeySequence>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <string>

#include "platform/registry.h"
#include "platform/text.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/settings/settings.h"
#include "program/core/startup/startup.h"
#include "program/core/texts/program_error.h"
#include "program/dialogs/cfg_state.h"
#include "program/stock_data/stock_loading.h"
#include "program/ui/cfg_frm.h"
#include "program/ui/window_ops_qt.h"
#include "access_letters.h"
#include "drawn_contrast.h"
#include "cfg_dialog_fixture.h"
#include "recording_engine.h"
#include "startup_fixture.h"

namespace {

using core_test::u16;
using core_test::utf8;

// The settings the dialog opens with; @SCRIPT@ and @STOCK@ become files of the test.
const char* const kSettingsFile = R"("Conf01"="@SCRIPT@"
"Stock01"="@STOCK@"
"Cache"="2"
"ColTrans"="1"
"RandomW"="0"
"SkipErrW"="0"
"NStpClkW"="0"
"SpeedW"="40"
"LimLinBW"="1"
"LimLinVW"="5"
"LimProcVW"="35"
"DrawAlgW"="4"
"RandomF"="3"
"SpeedF"="100"
"LimLenBF"="1"
"LimLenVF"="2500"
"DrawAlgF"="1"
)";

// Each test starts with the dialog wired, a script and a stock of its own, and the settings above,
// whose placeholders name those two files.
class CfgDialog : public cfg_test::CfgDialogTest {
protected:
    void SetUp() override {
        CfgDialogTest::SetUp();
        yov::WireSettingsDialog();
        script_ = makeFile("scenes/Night.ttt");
        stock_ = makeFile("stock/Cars.stk", "CAR;;G;;car.gif\n");
        // The files are made before the settings are written, so their names are there to take the
        // place of @SCRIPT@ and @STOCK@.
        writeSettings(kSettingsFile);
    }
};

TEST_F(CfgDialog, SlashCOpensItFilledFromTheSettings) {
    yov::Main(u"/c");
    // 100 ms of the loop lets "/c" build the dialog and fill its pages.
    runFor(100);
    yov::CfgFrm* cfg = dialog();
    ASSERT_NE(cfg, nullptr) << "the dialog took slot 33";
    EXPECT_TRUE(cfg->isVisible());
    EXPECT_EQ(cfg->CmdOk->text(), QStringLiteral("&O.K.")) << "opened for the screen saver";
    ASSERT_EQ(cfg->Tab1->count(), 3) << "the Files tab is gone";
    EXPECT_EQ(cfg->Tab1->tabText(2), QStringLiteral("Window"));
    EXPECT_EQ(cfg->CmbFil[0]->currentText().toStdString(), script_) << "the names as written";
    EXPECT_EQ(cfg->CmbFil[1]->currentText().toStdString(), stock_);
    EXPECT_EQ(cfg->CmbStkV->count(), 3);
    // Cache=2 checks the third cache option.
    EXPECT_TRUE(cfg->OptCache[2]->isChecked()) << "cache mode 2";
    EXPECT_TRUE(cfg->FFrm->isVisible());
    EXPECT_FALSE(cfg->WFrm->isVisible());
    EXPECT_TRUE(cfg->CmdStockList->isVisible()) << "the first layout shows it";
    EXPECT_TRUE(cfg->CmdStockList->isEnabled()) << "a stock is chosen";
    EXPECT_TRUE(cfg->CmdTestWindow->isEnabled()) << "and a scene script";
    for (const auto& b : boxes_) ADD_FAILURE() << utf8(b.text);
    // Both flags are back at 0 once the pages are filled.
    EXPECT_EQ(yov::cfgState().LoadingFlag, 0);
    EXPECT_EQ(yov::CfgFilling(), 0);
    keepPicture(cfg, "cfg_main.png");

    // The window page reads the settings ending in W: RandomW 0 checks the first sequence,
    // SkipErrW 0 leaves Skip Errors unchecked, and the click box is checked while NStpClkW is 0.
    selectTab(cfg, 2);
    EXPECT_EQ(yov::cfgState().ModeIndex, yov::kWindowMode);
    EXPECT_TRUE(cfg->WFrm->isVisible());
    EXPECT_FALSE(cfg->FramDX->isVisible()) << "no display modes on the window tab";
    EXPECT_TRUE(cfg->OptAlg[0]->isChecked()) << "a stored window method of 4 reads as 0";
    EXPECT_FALSE(cfg->OptAlg[2]->isEnabled());
    EXPECT_TRUE(cfg->OptSeq[0]->isChecked());
    EXPECT_FALSE(cfg->ChkSkipErr->isChecked());
    EXPECT_TRUE(cfg->ChkStopClick->isChecked()) << "a click stops the show: its flag is 0";
    EXPECT_FALSE(cfg->ChkStopMove->isChecked());
    EXPECT_TRUE(cfg->ChkStopKey->isChecked());
    EXPECT_EQ(cfg->TxtSpeed->text(), QStringLiteral("40"));
    EXPECT_TRUE(cfg->ChkLin->isChecked());
    EXPECT_TRUE(cfg->TxtLin->isEnabled());
    EXPECT_EQ(cfg->TxtLin->text(), QStringLiteral("5"));
    EXPECT_FALSE(cfg->TxtLen->isEnabled());
    // Neither LimLenVW nor LimLenBW is stored, so the box shows 4000 and stays grey.
    EXPECT_EQ(cfg->TxtLen->text(), QStringLiteral("4000"));
    EXPECT_EQ(cfg->TxtAvg->text(), QStringLiteral("35"));
    keepPicture(cfg, "cfg_window.png");

    // The full-screen page reads the F names: RandomF 3, DrawAlgF 1, SpeedF 100, and the length
    // limit of 2500 switched on.
    selectTab(cfg, 1);
    EXPECT_EQ(yov::cfgState().ModeIndex, yov::kFullScreenMode);
    EXPECT_EQ(yov::cfgState().ModeSuffix, u"F");
    EXPECT_TRUE(cfg->OptAlg[1]->isChecked());
    EXPECT_TRUE(cfg->OptSeq[3]->isChecked());
    EXPECT_EQ(cfg->TxtSpeed->text(), QStringLiteral("100"));
    EXPECT_TRUE(cfg->ChkLen->isChecked());
    EXPECT_EQ(cfg->TxtLen->text(), QStringLiteral("2500"));
    // LimProcVF is not stored, so the load box shows 70, not the window page's 35.
    EXPECT_EQ(cfg->TxtAvg->text(), QStringLiteral("70"));
    keepPicture(cfg, "cfg_full_screen.png");

    // Read after all three pages were filled: names the file lacks are still absent.
    EXPECT_EQ(utf8(yov::GetRegString(u"RandomF")), "3");
    EXPECT_EQ(utf8(yov::GetRegString(u"NStpKeyW", u"absent")), "absent") << "filling writes nothing back";
    EXPECT_EQ(utf8(yov::GetRegString(u"SkipErrF", u"absent")), "absent");
}

// Four command lines all open the dialog, and the caption of its right-hand button is checked for
// each.
TEST_F(CfgDialog, EverySettingsRoadOpensItAndOnlySlashCSaysOK) {
    const struct {
        const char16_t* line;
        const char* right;
    } roads[] = {{u"/c", "&O.K."}, {u"Other.ttt", "E&xit"}, {u"/x", "E&xit"}, {u"/T", "E&xit"}};
    for (const auto& road : roads) {
        yov::Main(road.line);
        runFor(50);
        yov::CfgFrm* cfg = dialog();
        ASSERT_NE(cfg, nullptr) << utf8(road.line);
        EXPECT_EQ(cfg->CmdOk->text().toStdString(), road.right) << utf8(road.line);
        // Each road ends the program and resets the start-up state, the exit codes and the
        // dialog's wiring, so the next Main starts as the first did.
        yov::PostDeferredAction(0);
        EXPECT_TRUE(runUntilEnded());
        startup_test::resetStartupState();
        exitCodes_.clear();
        yov::WireSettingsDialog();
    }
}

// The item of that id anywhere in the window's menu bar, null when none.
QAction* menuItem(const QWidget* window, int32_t id) {
    // Walks the menu tree breadth first: each submenu's actions are appended to the list being
    // walked, and an index loop is used because the list grows while it is read. A null bar gives
    // an empty list, and so null.
    const QMenuBar* bar = yov::windowOps().menuBarOf(window);
    std::vector<const QMenu*> menus;
    QList<QAction*> actions = bar != nullptr ? bar->actions() : QList<QAction*>{};
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        if (a->menu() != nullptr) {
            actions += a->menu()->actions();
        } else if (!a->isSeparator() && a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

TEST_F(CfgDialog, TheMenuMarksFollowTheSettings) {
    // openWithEngine is paired with endWithEngine at the end of the test.
    yov::CfgFrm* cfg = openWithEngine();
    ASSERT_NE(cfg, nullptr);
    // The settings file: colour translation 1, cache 2; "Priority" and "UseDefDir" default
    // to 1, "Music" to 0.
    const struct {
        int32_t id;
        bool checked;
    } marks[] = {{4283, false}, {4284, true}, {4285, false}, {4104, false}, {4106, true},
                 {4107, false}, {4298, true}, {4483, false}, {4217, true}};
    for (const auto& m : marks) {
        QAction* item = menuItem(cfg, m.id);
        ASSERT_NE(item, nullptr) << m.id;
        EXPECT_EQ(item->isChecked(), m.checked) << m.id;
    }
    endWithEngine();
}

// On each page Alt and a menu's letter opens that menu, and no two things the page shows
// share a letter (the O.K. button once took the letter of "Script Options").
TEST_F(CfgDialog, AltAndAMenusLetterOpensItOnEveryPage) {
    yov::CfgFrm* cfg = openWithEngine();
    ASSERT_NE(cfg, nullptr);
    QMenuBar* bar = yov::windowOps().menuBarOf(cfg);
    ASSERT_NE(bar, nullptr);
    // The window is made active so the Alt keys the helpers send reach its menu bar.
    cfg->activateWindow();
    for (int tab = 0; tab < cfg->Tab1->count(); ++tab) {
        SCOPED_TRACE(cfg->Tab1->tabText(tab).toStdString());
        selectTab(cfg, tab);
        // Both helpers return the offenders by name, so an empty list means every menu opened by
        // its letter and no letter is shared.
        EXPECT_EQ(access_test::MenusNotOpenedByTheirKeys(cfg, bar), std::vector<std::string>{});
        EXPECT_EQ(access_test::SharedLetters(cfg, bar), std::vector<std::string>{});
    }
    // The four top-level captions keep their marked letters, compared by exact text with its "&".
    for (const char* caption : {"F&unctions", "&Cache", "&Special", "&Help"}) {
        const QList<QAction*> items = bar->actions();
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](QAction* a) { return a->text() == caption; }))
            << caption << " keeps its letter";
    }
    endWithEngine();
}

// Every command a click reaches a key reaches too: the pages turn with Ctrl+Tab and
// Ctrl+PageDown (back with Ctrl+Shift+Tab and Ctrl+PageUp) wherever the focus is, and each
// button and check box a page shows has a letter of its own ("Test in Window", "Test Full
// Screen", "Clear" and "Backup files" had none), which Alt and the letter press. (An option
// among others is reached with the arrow keys from its group.)
TEST_F(CfgDialog, EveryCommandAClickReachesAKeyReachesToo) {
    yov::CfgFrm* cfg = openWithEngine();
    ASSERT_NE(cfg, nullptr);
    QMenuBar* bar = yov::windowOps().menuBarOf(cfg);
    cfg->activateWindow();
    // Waits until the window is active, since the key presses below go to the focus widget.
    ASSERT_TRUE(QTest::qWaitFor([cfg] { return cfg->isActiveWindow(); }));
    const int pages = cfg->Tab1->count();
    ASSERT_EQ(pages, 3);
    // Keys go to whatever widget has focus, as a real key press would, so the page keys are tried
    // from wherever focus lands.
    auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    };
    struct Turn {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int step;
    };
    // Each turn is pressed as many times as there are pages, so it goes once round and crosses the
    // wrap at either end.
    const Turn turns[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
                          {Qt::Key_PageDown, Qt::ControlModifier, 1},
                          {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
                          {Qt::Key_PageUp, Qt::ControlModifier, -1}};
    for (const Turn& t : turns) {
        for (int n = 0; n < pages; ++n) {
            const int before = cfg->Tab1->currentIndex();
            press(t.key, t.modifiers);
            // Adding pages keeps the sum non-negative: from page 0 with step -1, (0 - 1 + 3) % 3 =
            // 2, the last page.
            const int expected = (before + t.step + pages) % pages;
            ASSERT_EQ(cfg->Tab1->currentIndex(), expected)
                << QKeySequence(t.key | t.modifiers).toString().toStdString();
            // CurrentTab counts from 1, one more than the tab bar's index.
            EXPECT_EQ(yov::cfgState().CurrentTab, expected + 1) << "the page shown is the one chosen";
            EXPECT_EQ(access_test::CommandsWithoutLetters(cfg), std::vector<std::string>{})
                << cfg->Tab1->tabText(expected).toStdString();
            EXPECT_EQ(access_test::SharedLetters(cfg, bar), std::vector<std::string>{});
        }
    }
    // From a file box too, whose list would take the page keys for its entries.
    selectTab(cfg, 0);
    cfg->CmbFil[0]->setFocus();
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(cfg->Tab1->currentIndex(), 1);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(cfg->Tab1->currentIndex(), 2);

    selectTab(cfg, 0);
    // The box's state before the key press is kept, so a change either way counts as the click.
    const bool backup = cfg->ChkBackup->isChecked();
    const QKeyCombination letter = access_test::LetterOf(cfg->ChkBackup->text());
    press(letter.key(), letter.keyboardModifiers());
    EXPECT_TRUE(QTest::qWaitFor([cfg, backup] { return cfg->ChkBackup->isChecked() != backup; }))
        << "Alt and its letter clicked \"Backup files\"";
    endWithEngine();
}

// A stock without languages and a script without options leave their menus nothing to offer.
TEST_F(CfgDialog, MenusWithNothingToOfferAreGreyed) {
    yov::CfgFrm* cfg = openWithEngine();
    ASSERT_NE(cfg, nullptr);
    QMenuBar* bar = yov::windowOps().menuBarOf(cfg);
    ASSERT_NE(bar, nullptr);
    for (const int32_t id : {5265, 6912}) {  // "Language", "Script Options"
        const QList<QAction*> items = bar->actions();
        const auto it = std::find_if(items.begin(), items.end(), [id](QAction* a) { return a->data().toInt() == id; });
        ASSERT_NE(it, items.end()) << id;
        // Each item's greyed state is checked, then its letter is pressed.
        EXPECT_FALSE((*it)->isEnabled()) << id;
        cfg->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([cfg] { return cfg->isActiveWindow(); }));
        const QKeyCombination key = access_test::LetterOf((*it)->text());
        // The letter goes to the focus widget, and a greyed menu must open no popup.
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Alt and its letter opens nothing";
        // A popup that did open is closed, so the next round starts with none.
        if (QApplication::activePopupWidget() != nullptr) QApplication::activePopupWidget()->close();
    }
    endWithEngine();
}

// Under a dark theme the title stays readable on the header's white band.
TEST_F(CfgDialog, TheHeadersTitleStaysReadableUnderADarkTheme) {
    // Held for the whole test, so the dialog is made under the dark palette.
    const contrast_test::DarkPalette dark;
    yov::CfgFrm* cfg = open();
    ASSERT_NE(cfg, nullptr);
    ASSERT_FALSE(cfg->LabN->text().isEmpty());
    // The contrast between drawn text and its background must be at least 4.5 to 1, for the
    // header's title and for a label in the theme's own colours.
    EXPECT_GE(contrast_test::DrawnTextContrast(cfg, cfg->LabN), 4.5);
    EXPECT_GE(contrast_test::DrawnTextContrast(cfg, cfg->LabF[0]), 4.5) << "the theme's own pairs stay too";
}

TEST_F(CfgDialog, ControlsStandWhereTheLayoutPutsThem) {
    yov::Main(u"/c");
    runFor(100);
    yov::CfgFrm* cfg = dialog();
    ASSERT_NE(cfg, nullptr);
    const yov::CaptionWidths& w = cfg->captionWidths();
    // The minimum size is the one the measured captions give.
    EXPECT_EQ(cfg->minimumSize(), QSize(w.MinDialogWidth, w.MinDialogHeight));
    // Checked at that minimum and at a larger size, so the layout must follow a resize.
    for (const QSize size : {QSize(w.MinDialogWidth, w.MinDialogHeight), QSize(900, 640)}) {
        cfg->resize(size);
        runFor(30);
        const yov::CfgLayout l = cfg->currentLayout();
        // Converts a layout rectangle to a QRect for comparison.
        auto at = [](const yov::CfgRect& r) { return QRect(r.x, r.y, r.w, r.h); };
        EXPECT_EQ(cfg->CmdOk->geometry(), at(l.cmdOk));
        EXPECT_EQ(cfg->CmdAbout->geometry(), at(l.cmdAbout));
        EXPECT_EQ(cfg->FFrm->geometry(), at(l.pageFrame));
        EXPECT_EQ(cfg->CmdTestFull->geometry(), at(l.cmdTestFull));
        EXPECT_EQ(cfg->FrmCache->geometry(), at(l.frmCache));
        EXPECT_EQ(cfg->TxtAvg->geometry(), at(l.txtAvg));
        // The stock file box is compared by position and width only.
        EXPECT_EQ(cfg->CmbFil[1]->pos(), QPoint(l.cmbFil[1].x, l.cmbFil[1].y));
        EXPECT_EQ(cfg->CmbFil[1]->width(), l.cmbFil[1].w);
        // QRect::right() is x + w - 1, so adding 1 gives the button's right edge, which must be 20
        // pixels in from the client area's width.
        EXPECT_EQ(cfg->CmdOk->geometry().right() + 1, cfg->Client->width() - 20)
            << "the O.K. button keeps to the right";
    }
}

TEST_F(CfgDialog, AnErrorWhileLoadingIsShownAndTheDialogStoresAgain) {
    engine_test::RecordingEngine engine;
    // The recording engine passes every call on and makes EnableMenu fail.
    engine.passOn = {"*"};
    engine.failing = "EnableMenu";
    yov::Main(u"/c");
    runFor(50);
    ASSERT_FALSE(boxes_.empty());
    // rfind at position 0 tests only whether the text starts with the prefix, which names the
    // error number and the failed call.
    EXPECT_EQ(utf8(boxes_.back().text).rfind("Error 5 (EnableMenu failed) after ", 0), 0u) << utf8(boxes_.back().text);
    // Both flags are back at 0 even though loading stopped on the error, so the dialog's controls
    // store again.
    EXPECT_EQ(yov::cfgState().LoadingFlag, 0);
    EXPECT_EQ(yov::CfgFilling(), 0);
}

}  // namespace
