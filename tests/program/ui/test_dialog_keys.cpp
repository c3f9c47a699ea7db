// The settings dialog and the About window as a user drives them with keys and the wheel, on
// the demo scene with the whole program wired: a wheel over the About window's pane raises no
// error, Esc leaves both windows as their O.K. does, Alt+1 to Alt+3 choose the page their tab
// names, a file box's Esc brings back the file in use with what goes with it, a number out of
// range shows as it is stored, options and the speed box have their letters, Tab comes to an
// option group on its chosen option, and each item of the Help menu has its own letter.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/settings/settings.h"
#include "program/core/windows/context_help.h"
#include "program/core/windows/file_dialog.h"
#include "program/dialogs/cfg_state.h"
#include "program/ui/about_window.h"
#include "program/ui/program_wiring.h"
#include "program/ui/text_window.h"
#include "program/ui/window_ops_qt.h"
#include "access_letters.h"
#include "cfg_dialog_fixture.h"
#include "desktop_fakes.h"
#include "modal_driver.h"

namespace {

using core_test::utf8;

class DialogKeys : public cfg_test::CfgDialogTest {
protected:
    void SetUp() override {
        CfgDialogTest::SetUp();
        useEngineAndDemo();
        writeSettings("\"Conf01\"=\"@SCRIPT@\"\n\"Stock01\"=\"@STOCK@\"\n");
    }
    void TearDown() override {
        yov::programState().run.StopRequest = 1;
        CfgDialogTest::TearDown();
    }

    // The dialog shown and active, its first page showing.
    yov::CfgFrm* openActive() {
        yov::CfgFrm* cfg = open();
        if (cfg == nullptr) return nullptr;
        cfg->activateWindow();
        if (!QTest::qWaitFor([cfg] { return cfg->isActiveWindow(); })) return nullptr;
        return cfg;
    }
    // A key pressed where the focus is, as the keyboard gives it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }
    // One notch of the wheel over a point of a widget, upwards (a positive delta) or down.
    static void wheel(QWidget* over, QPoint at, int delta) {
        QWheelEvent e(QPointF(at), QPointF(over->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
        QApplication::processEvents();
    }
    std::string stored(const char16_t* name) { return utf8(yov::GetRegString(name, u"absent")); }
};

// A notch of the wheel over the credits where they cannot scroll further, or over the version
// line, reached the window's command entry, which the About window did not have: "Error (438)
// Object doesn't support this property or method (FCmd)". Nothing scrolls there, nothing is
// said; Esc then leaves the window.
TEST_F(DialogKeys, AWheelOverTheAboutWindowDoesNothingAndEscLeavesIt) {
    yov::CfgFrm* cfg = openActive();
    ASSERT_NE(cfg, nullptr);
    yov_test::ModalWatchdog watchdog;
    QPointer<QWidget> about;
    bool stayedAfterWheel = false;
    int scrolled = -1;
    yov_test::whenModal([&](QWidget* window) {
        about = window;
        auto* w = dynamic_cast<yov::AboutWindow*>(window);
        ASSERT_NE(w, nullptr);
        QWidget* pane = w->Txt.viewport();
        wheel(pane, QPoint(20, 10), 120);  // at the top of the credits, upwards
        wheel(pane, QPoint(20, 10), 120);
        wheel(w->Lab[0], QPoint(5, 5), -120);  // over the version line
        scrolled = w->Txt.verticalScrollBar()->value();
        stayedAfterWheel = w->isVisible();
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : w, Qt::Key_Escape);
    });
    // A button's letter clicks it the way a click looks: a moment later.
    press(Qt::Key_A, Qt::AltModifier);  // the dialog's "About" button
    QTest::qWait(250);
    for (const auto& b : boxes_) ADD_FAILURE() << "a box: " << utf8(b.text);
    EXPECT_TRUE(stayedAfterWheel);
    EXPECT_EQ(scrolled, 0) << "the credits stay at their top";
    EXPECT_TRUE(about.isNull()) << "Esc left the About window";
    EXPECT_EQ(yov::programState().WindowTable[31].inUse, 0);
    EXPECT_EQ(dialog(), cfg) << "and the dialog stays";
}

// The dialog stores every change at once: Esc leaves it, as O.K. (here: Exit) does.
TEST_F(DialogKeys, EscLeavesTheSettingsDialogAsOKDoes) {
    yov::CfgFrm* cfg = openActive();
    ASSERT_NE(cfg, nullptr);
    QPointer<yov::CfgFrm> watched(cfg);
    cfg->CmdStockList->setFocus();
    press(Qt::Key_Escape);
    EXPECT_TRUE(runUntilEnded()) << "the program ends with its last window";
    EXPECT_TRUE(watched.isNull() || !watched->isVisible());
    EXPECT_EQ(yov::programState().WindowTable[yov::kSettingsSlot].inUse, 0);
}

// Closing the dialog (its title bar's close) with a text window whose edits are not saved asks
// for them: Cancel keeps both windows, so the program does not end under the text; No lets both
// go, and the program ends with its last window.
TEST_F(DialogKeys, ClosingTheDialogAsksForATextWindowsEdits) {
    yov::CfgFrm* cfg = openActive();
    ASSERT_NE(cfg, nullptr);
    yov_test::ModalWatchdog watchdog;
    yov::ShowTextWindowFor({0, 0, 6000, 4500, u"a description", u"E40", 0, {}});
    ASSERT_EQ(yov::openTextWindows().size(), 1u);
    QPointer<yov::TextFrm> text = yov::openTextWindows().back();
    text->DTxt.setFocus();
    QTest::keyClicks(&text->DTxt, QStringLiteral("typed "));
    for (const Qt::Key answer : {Qt::Key_C, Qt::Key_N}) {
        yov_test::whenModal([answer](QWidget* box) { QTest::keyClick(box, answer); });
        cfg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (answer == Qt::Key_C) {
            EXPECT_EQ(dialog(), cfg) << "Cancel keeps the dialog";
            ASSERT_FALSE(text.isNull());
            EXPECT_TRUE(text->isVisible()) << "and the text window with its edits";
            EXPECT_TRUE(text->DTxt.text().contains(QStringLiteral("typed")));
        }
    }
    EXPECT_TRUE(text.isNull()) << "No lets the text window go";
    EXPECT_TRUE(runUntilEnded()) << "and the program ends with its last window";
}

// Alt+1, Alt+2 and Alt+3 showed a page under a tab strip that still named the page before, and
// Ctrl+Tab then went on from the strip's page. Whichever key chooses a page, its tab is the
// current one, and the next page is the one after it.
TEST_F(DialogKeys, AltOneToThreeChooseThePageTheirTabNames) {
    yov::CfgFrm* cfg = openActive();
    ASSERT_NE(cfg, nullptr);
    cfg->CmdStockList->setFocus();
    const struct {
        Qt::Key key;
        int tab;
        bool mainShown;
        int mode;
    } turns[] = {{Qt::Key_3, 2, false, yov::kWindowMode},
                 {Qt::Key_2, 1, false, yov::kFullScreenMode},
                 {Qt::Key_1, 0, true, -1},
                 {Qt::Key_3, 2, false, yov::kWindowMode}};
    for (const auto& t : turns) {
        SCOPED_TRACE("Alt+" + std::to_string(t.tab + 1));
        press(t.key, Qt::AltModifier);
        EXPECT_EQ(cfg->Tab1->currentIndex(), t.tab) << "the tab names the page shown";
        EXPECT_EQ(yov::cfgState().CurrentTab, t.tab + 1);
        EXPECT_EQ(cfg->FFrm->isVisible(), t.mainShown);
        EXPECT_EQ(cfg->WFrm->isVisible(), !t.mainShown);
        if (t.mode >= 0) {
            EXPECT_EQ(yov::cfgState().ModeIndex, t.mode);
        }
    }
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(cfg->Tab1->currentIndex(), 0) << "Ctrl+Tab goes on from the Window page";
    EXPECT_TRUE(cfg->FFrm->isVisible());
    press(Qt::Key_4, Qt::AltModifier);
    EXPECT_EQ(cfg->Tab1->currentIndex(), 0) << "Alt+4 names no page";
    EXPECT_TRUE(cfg->FFrm->isVisible() || cfg->WFrm->isVisible()) << "a page is shown";
}

// A missing file typed in the box says so there, and greys the tests; Esc in the box brings
// the file in use back, and with it the tests and the script's options, without another Enter.
TEST_F(DialogKeys, AFileBoxsEscBringsBackTheFileAndWhatGoesWithIt) {
    yov::CfgFrm* cfg = openActive();
    ASSERT_NE(cfg, nullptr);
    QLineEdit* box = cfg->CmbFil[0]->lineEdit();
    ASSERT_TRUE(cfg->CmdTestWindow->isEnabled());
    const std::string missing = folder() + "/demo/nowhere.ttt";
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromStdString(missing));
    press(Qt::Key_Return);
    EXPECT_FALSE(cfg->CmdTestWindow->isEnabled()) << "no script to test";
    EXPECT_EQ(box->text().toStdString(), missing) << "the box keeps what was typed";
    EXPECT_NE(cfg->SBar->currentMessage().toStdString().find(missing), std::string::npos)
        << "it says the file is missing: " << cfg->SBar->currentMessage().toStdString();
    box->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(box->text().toStdString(), script_);
    EXPECT_TRUE(cfg->CmdTestWindow->isEnabled()) << "the file in use is ready again";
    EXPECT_TRUE(cfg->CmdTestFull->isEnabled());
    EXPECT_TRUE(yov::programState().scene.ConfigOk);
    EXPECT_TRUE(cfg->SBar->currentMessage().isEmpty());
    EXPECT_EQ(dialog(), cfg) << "Esc in the box leaves the dialog open";
    EXPECT_EQ(stored(u"Conf01"), script_);
}

// Speed 999 was stored as 100 while the box kept 999, without a word; a length under 100 is
// not taken at all. The box shows what is stored as soon as it is, and the status bar says
// what the box takes.
TEST_F(DialogKeys, ANumberOutOfRangeShowsAsItIsStored) {
    yov::CfgFrm* cfg = openActive();
    ASSERT_NE(cfg, nullptr);
    press(Qt::Key_3, Qt::AltModifier);  // the Window page
    ASSERT_TRUE(cfg->TxtSpeed->isVisible());
    cfg->TxtSpeed->setFocus();
    cfg->TxtSpeed->selectAll();
    QTest::keyClicks(cfg->TxtSpeed, QStringLiteral("999"));
    press(Qt::Key_Tab);
    EXPECT_EQ(stored(u"SpeedW"), "100");
    EXPECT_EQ(cfg->TxtSpeed->text(), QStringLiteral("100"));
    const std::string said = cfg->SBar->currentMessage().toStdString();
    EXPECT_NE(said.find("1 to 100"), std::string::npos) << said;

    cfg->ChkLen->click();
    cfg->TxtLen->setFocus();
    cfg->TxtLen->selectAll();
    QTest::keyClicks(cfg->TxtLen, QStringLiteral("50"));
    EXPECT_EQ(cfg->TxtLen->text(), QStringLiteral("50")) << "while typing, the box keeps what is typed";
    press(Qt::Key_Tab);
    EXPECT_EQ(stored(u"LimLenVW"), "absent");
    EXPECT_EQ(cfg->TxtLen->text(), QStringLiteral("4000")) << "a length the setting does not take is not shown";
}

// Options and the speed box have letters where the captions leave them one ("Use" lost its U
// to the menu bar and found no other; the speed box had none), and an option group whose
// options the page's letters cannot all reach has a letter of its frame, which takes the focus
// to its chosen option (the Full Screen page shows more commands and options than its captions
// have letters). Tab comes to an option group on its chosen option, the arrows move from there.
TEST_F(DialogKeys, OptionsAndTheSpeedBoxAreReachedByLettersAndTabFindsTheChosenOption) {
    yov::CfgFrm* cfg = openActive();
    ASSERT_NE(cfg, nullptr);
    QMenuBar* bar = yov::windowOps().menuBarOf(cfg);
    auto hasLetter = [](const QString& caption) {
        const QKeyCombination k = access_test::LetterOf(caption);
        return k.key() != Qt::Key_unknown && k.key() != 0;
    };
    // An option is reached by its own letter, or by its frame's or another option's of its
    // group, from which the arrow keys move to it.
    auto reached = [&](QRadioButton* option) {
        const auto* frame = qobject_cast<QGroupBox*>(option->parentWidget());
        if (frame != nullptr && hasLetter(frame->title())) return true;
        for (const QRadioButton* other : option->parentWidget()->findChildren<QRadioButton*>())
            if (other->isVisible() && hasLetter(other->text())) return true;
        return false;
    };
    EXPECT_TRUE(hasLetter(cfg->OptCache[1]->text())) << cfg->OptCache[1]->text().toStdString();
    for (QRadioButton* option : cfg->OptCache) EXPECT_TRUE(reached(option)) << option->text().toStdString();
    EXPECT_EQ(access_test::SharedLetters(cfg, bar), std::vector<std::string>{});
    press(Qt::Key_2, Qt::AltModifier);
    for (QRadioButton* option : cfg->OptAlg)
        if (option->isVisible()) {
            EXPECT_TRUE(reached(option)) << option->text().toStdString();
        }
    for (QRadioButton* option : cfg->OptSeq) EXPECT_TRUE(reached(option)) << option->text().toStdString();
    EXPECT_TRUE(hasLetter(cfg->LabSpeed->text())) << cfg->LabSpeed->text().toStdString();
    EXPECT_EQ(access_test::SharedLetters(cfg, bar), std::vector<std::string>{});
    EXPECT_EQ(access_test::CommandsWithoutLetters(cfg), std::vector<std::string>{});
    // The speed label's letter takes the focus to its box, the draw method frame's to the
    // chosen method.
    cfg->CmdTst->setFocus();
    press(access_test::LetterOf(cfg->LabSpeed->text()).key(), Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), cfg->TxtSpeed);
    QRadioButton* method = nullptr;
    for (QRadioButton* option : cfg->OptAlg)
        if (option->isChecked()) method = option;
    ASSERT_NE(method, nullptr);
    ASSERT_TRUE(hasLetter(cfg->FrmDraw->title())) << cfg->FrmDraw->title().toStdString();
    press(access_test::LetterOf(cfg->FrmDraw->title()).key(), Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), method);

    // Tab into the sequence group, whose third option is chosen, stops there.
    cfg->OptSeq[2]->click();
    QWidget* before = cfg->OptSeq[0]->previousInFocusChain();
    while (before != nullptr &&
           (!before->isVisible() || !before->isEnabled() || (before->focusPolicy() & Qt::TabFocus) == 0 ||
            qobject_cast<QRadioButton*>(before) != nullptr))
        before = before->previousInFocusChain();
    ASSERT_NE(before, nullptr);
    before->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), cfg->OptSeq[2]);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), cfg->OptSeq[3]) << "the arrows move within the group";
    EXPECT_TRUE(cfg->OptSeq[3]->isChecked());
}

// Browse starts in the folder of the file its box holds, with that file chosen, not in the
// folder the program was started from.
TEST_F(DialogKeys, BrowseStartsAtTheFileItsBoxHolds) {
    yov::CfgFrm* cfg = openActive();
    ASSERT_NE(cfg, nullptr);
    desktop_test::AnsweringFileDialogs dialogs;  // each cancelled
    for (int list : {0, 1}) {
        SCOPED_TRACE(list == 0 ? "scene script" : "stock");
        cfg->CmbFil[static_cast<size_t>(list)]->setFocus();
        press(access_test::LetterOf(cfg->CmdBrw[static_cast<size_t>(list)]->text()).key(), Qt::AltModifier);
        QTest::qWait(250);  // a button's letter clicks it a moment later
        ASSERT_EQ(dialogs.requests.size(), static_cast<size_t>(list + 1));
        const yov::FileDialogRequest& r = dialogs.requests.back();
        const std::string held = list == 0 ? script_ : stock_;
        EXPECT_EQ(r.directory.toStdString(), folder() + "/demo");
        EXPECT_EQ(r.fileName.toStdString(), held);
    }
}

// The Help menu's items each have a letter of their own, and each letter chooses its item:
// "Y" opened the scene-script page, as "Script Syntax" does, where "Yov on the Web" opens the
// program's home page.
TEST_F(DialogKeys, EachItemOfTheHelpMenuHasItsOwnLetter) {
    desktop_test::RecordingDesktop desktop;
    yov::CfgFrm* cfg = openActive();
    ASSERT_NE(cfg, nullptr);
    QMenuBar* bar = yov::windowOps().menuBarOf(cfg);
    ASSERT_NE(bar, nullptr);
    QMenu* help = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() != nullptr && a->text().remove(u'&') == QStringLiteral("Help")) help = a->menu();
    ASSERT_NE(help, nullptr);
    cfg->CmdStockList->setFocus();
    press(Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), help) << "Alt+H opens the Help menu";
    std::set<int> letters;
    QAction* web = nullptr;
    for (QAction* a : help->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QKeyCombination k = access_test::LetterOf(a->text());
        ASSERT_TRUE(k.key() != Qt::Key_unknown && k.key() != 0) << a->text().toStdString();
        EXPECT_TRUE(letters.insert(k.key()).second) << "a letter shared: " << a->text().toStdString();
        if (a->data().toInt() == yov::help_cmd::kHomePage) web = a;
    }
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(access_test::LetterOf(web->text()).key(), Qt::Key_Y) << web->text().toStdString();
    QTest::keyClick(help, Qt::Key_Y);
    runFor(50);
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0].toString().toStdString(), utf8(yov::kProgramHomePage))
        << "Y opens the home page, not the scene-script page";
}

}  // namespace
