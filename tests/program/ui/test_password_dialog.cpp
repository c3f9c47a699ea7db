// The screen-saver password's dialogs under the offscreen platform: GetPwFrm refuses a wrong
// password (letter case counts) and accepts the right one, a stop request of a screen-saver
// show asks it modally, "/a" sets the password through SetPWFrm, and both answer the keys a
// user types: Enter is O.K., Esc is Cancel, Tab goes down the boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "modal_driver.h"
#include "program/core/settings/settings.h"
#include "program/core/state/show_parts.h"
#include "program/show/display_start.h"
#include "program/show/frame_step.h"
#include "program/show/show_window_rules.h"
#include "program/ui/password_dialog.h"
#include "program/ui/program_parts.h"
#include "program/ui/show_input_wiring.h"
#include "program/ui/show_windows.h"
#include "show_input_fixture.h"

namespace {

using yov::programState;
using yov::showInput;

class PasswordTest : public show_test::ShowInputTest {
protected:
    void SetUp() override {
        ShowInputTest::SetUp();
        core_test::defaultTexts()[u"IPW"] = u"Incorrect password";
        core_test::defaultTexts()[u"PWDIF"] = u"Passwords differ";
    }
    void TearDown() override { ShowInputTest::TearDown(); }
    // Types the texts into the dialog's boxes and presses O.K.
    static void answer(QWidget* w, const QString& first, const QString& second = {}) {
        w->findChild<QLineEdit*>(QStringLiteral("Txt1"))->setText(first);
        if (auto* t2 = w->findChild<QLineEdit*>(QStringLiteral("Txt2"))) t2->setText(second);
        w->findChild<QPushButton*>(QStringLiteral("CmdOK"))->click();
    }
    // The control of the shown window that a typed key goes to.
    static QWidget* focused(QWidget* w) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QWidget* f = QApplication::focusWidget();
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(f != nullptr ? f->window() : nullptr, w);
        return f != nullptr ? f : w;
    }
    static void type(QWidget* w, const QString& text) { QTest::keyClicks(focused(w), text); }
    static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(w), key, modifiers);
    }
    static QString nameOfFocused(QWidget* w) { return focused(w)->objectName(); }
};

TEST_F(PasswordTest, TheDialogRefusesAWrongPasswordAndAcceptsTheRightOne) {
    showInput().ShowPassword = u"Secret";
    struct Case {
        const char* name;
        QString typed;
        bool stops;
    };
    const std::vector<Case> cases = {
        {"Wrong", QStringLiteral("nothing"), false},
        {"OnlyTheCaseDiffers", QStringLiteral("secret"), false},
        {"Empty", QString(), false},
        {"Right", QStringLiteral("Secret"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        programState().run.StopRequest = 0;
        showInput().DialogDone = 0;
        yov::GetPwFrm form;
        form.show();
        answer(&form, c.typed);
        EXPECT_EQ(programState().run.StopRequest != 0, c.stops);
        EXPECT_EQ(boxes_.size(), c.stops ? 0u : 1u);
        if (!c.stops && !boxes_.empty()) {
            EXPECT_EQ(boxes_[0].text, u"Incorrect password");
        }
        EXPECT_EQ(showInput().DialogDone, 1);  // every close unloads it
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(PasswordTest, CancelAndCtrlF4LeaveTheShowRunning) {
    showInput().ShowPassword = u"pw";
    for (int viaKey = 0; viaKey < 2; ++viaKey) {
        yov::GetPwFrm form;
        form.show();
        form.Txt1->setText(QStringLiteral("pw"));
        if (viaKey != 0)
            form.Form_KeyDown(115, 2);
        else
            form.CmdEsc->click();
        EXPECT_EQ(programState().run.StopRequest, 0);
        EXPECT_EQ(showInput().DialogDone, 1);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(PasswordTest, AScreenSaverStopAsksModallyAndEndsOnlyWithThePassword) {
    yov::programState().road.ScreenSaverMode = 1;
    yov::SaveRegString(u"ScreenSaveUsePassword", u"1");
    yov::SaveRegString(u"Pw", u"train");
    yov::WireShowWindows();  // the program's own windows ask for the password
    yov_test::whenModal([](QWidget* w) { answer(w, QStringLiteral("tram")); });
    yov::ScrKeyCommand(27, 0);
    EXPECT_EQ(programState().run.StopRequest, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    yov_test::whenModal([](QWidget* w) { answer(w, QStringLiteral("train")); });
    yov::ScrKeyCommand(13, 0);
    EXPECT_EQ(programState().run.StopRequest, 1);
}

TEST_F(PasswordTest, SlashASetsThePassword) {
    yov::UseProgramParts();  // "/a" reaches the dialog as start-up does
    yov::SaveRegString(u"Pw", u"old");
    yov_test::whenModal([this](QWidget* w) {
        answer(w, QStringLiteral("New1"), QStringLiteral("new1"));
        // Differing entries: told, nothing stored, the dialog stays for a new try.
        EXPECT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_.empty() ? std::u16string() : boxes_[0].text, u"Passwords differ");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(yov::GetRegString(u"Pw"), u"old");
        answer(w, QStringLiteral("New1"), QStringLiteral("New1"));
    });
    yov::showParts().showSetPassword();
    EXPECT_EQ(yov::GetRegString(u"Pw"), u"New1");

    SCOPED_TRACE("two empty entries keep the password");
    yov_test::whenModal([](QWidget* w) { answer(w, QString(), QString()); });
    yov::showParts().showSetPassword();
    EXPECT_EQ(yov::GetRegString(u"Pw"), u"New1");
    EXPECT_TRUE(boxes_.size() == 1u) << "nothing more told";

    SCOPED_TRACE("with no password stored, the question over empty entries is told and nothing stored");
    yov::SaveRegString(u"Pw", u"");
    yov::SaveRegString(u"ScreenSaveUsePassword", u"0");
    yov_test::whenModal([this](QWidget* w) {
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LabState"))->text(), QStringLiteral("No password is set."));
        w->findChild<QCheckBox*>(QStringLiteral("ChkUse"))->setChecked(true);
        answer(w, QString(), QString());
        ASSERT_EQ(boxes_.size(), 2u);
        EXPECT_EQ(boxes_[1].text, u"A password is needed: type it in both boxes.");
        EXPECT_TRUE(w->isVisible()) << "the dialog stays for the password";
        w->findChild<QPushButton*>(QStringLiteral("CmdEsc"))->click();
    });
    yov::showParts().showSetPassword();
    EXPECT_EQ(yov::GetRegString(u"Pw"), u"");
    EXPECT_EQ(yov::GetRegString(u"ScreenSaveUsePassword"), u"0");
}

// A stop request asks for the password; what is typed and the key that ends it decide.
TEST_F(PasswordTest, EnterConfirmsAndEscCancelsTheUnlockDialog) {
    yov::programState().road.ScreenSaverMode = 1;
    yov::SaveRegString(u"ScreenSaveUsePassword", u"1");
    yov::SaveRegString(u"Pw", u"train");
    yov::WireShowWindows();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool stops;
    } cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, true},
        {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        programState().run.StopRequest = 0;
        bool closed = false;
        yov_test::whenModal([&](QWidget* w) {
            EXPECT_EQ(nameOfFocused(w), QStringLiteral("Txt1"));
            type(w, QStringLiteral("train"));
            press(w, c.key, c.modifiers);
            closed = !w->isVisible();
            if (!closed) w->hide();
        });
        yov::ScrKeyCommand(13, 0);
        EXPECT_TRUE(closed) << "the key ends the dialog";
        EXPECT_EQ(programState().run.StopRequest != 0, c.stops);
        EXPECT_TRUE(boxes_.empty());
    }
}

TEST_F(PasswordTest, TabFollowsTheBoxesAndEnterSetsThePassword) {
    yov::UseProgramParts();
    yov::SaveRegString(u"Pw", u"old");
    yov_test::whenModal([](QWidget* w) {
        const QString order[] = {QStringLiteral("Txt1"),  QStringLiteral("Txt2"),   QStringLiteral("ChkUse"),
                                 QStringLiteral("CmdOK"), QStringLiteral("CmdEsc"), QStringLiteral("Txt1")};
        for (size_t i = 0; i < std::size(order); ++i) {
            EXPECT_EQ(nameOfFocused(w), order[i]) << "after " << i << " Tab";
            if (i + 1 < std::size(order)) press(w, Qt::Key_Tab);
        }
        type(w, QStringLiteral("Rail9"));
        press(w, Qt::Key_Tab);
        type(w, QStringLiteral("Rail9"));
        press(w, Qt::Key_Return);
        if (w->isVisible()) {
            ADD_FAILURE() << "Enter left the dialog open";
            w->hide();
        }
    });
    yov::showParts().showSetPassword();
    EXPECT_EQ(yov::GetRegString(u"Pw"), u"Rail9");

    SCOPED_TRACE("Esc stores nothing");
    yov_test::whenModal([](QWidget* w) {
        type(w, QStringLiteral("other"));
        press(w, Qt::Key_Tab);
        type(w, QStringLiteral("other"));
        press(w, Qt::Key_Escape);
        if (w->isVisible()) {
            ADD_FAILURE() << "Esc left the dialog open";
            w->hide();
        }
    });
    yov::showParts().showSetPassword();
    EXPECT_EQ(yov::GetRegString(u"Pw"), u"Rail9");
}

// Where the password is set, its question is switched on or off: the check box starts on for
// a first password and as stored afterwards, and O.K. stores it beside the password, under the
// value the screen-saver show reads.
TEST_F(PasswordTest, TheSetPasswordDialogSwitchesTheQuestion) {
    yov::UseProgramParts();
    yov::WireShowWindows();  // the program's own windows ask for the password
    yov::programState().road.ScreenSaverMode = 1;
    const struct {
        const char* name;
        const char16_t* storedPassword;  // nullptr: none
        const char16_t* storedUse;       // nullptr: none
        bool checkedAtOpening;
        bool check;  // what the user leaves it at
        const char16_t* password;
        bool asks;  // a stop request of a screen-saver show asks afterwards
        const char16_t* passwordAfter;
    } cases[] = {
        {"FirstPassword", nullptr, nullptr, true, true, u"rail", true, u"rail"},
        {"FirstPasswordWithoutTheQuestion", nullptr, nullptr, true, false, u"rail", false, u"rail"},
        {"ChangedPasswordKeepsTheQuestionOff", u"old", u"0", false, false, u"new", false, u"new"},
        {"ChangedPasswordSwitchesItOn", u"old", u"0", false, true, u"new", true, u"new"},
        {"ChangedPasswordKeepsItOn", u"old", u"1", true, true, u"new", true, u"new"},
        // Only the box changed: the stored password stays and is asked, or stays unasked.
        {"EmptyEntriesSwitchTheStoredPasswordOn", u"old", u"0", false, true, u"", true, u"old"},
        {"EmptyEntriesSwitchTheStoredPasswordOff", u"old", u"1", true, false, u"", false, u"old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        yov::SaveRegString(u"Pw", c.storedPassword != nullptr ? c.storedPassword : u"");
        yov::SaveRegString(u"ScreenSaveUsePassword", c.storedUse != nullptr ? c.storedUse : u"");
        yov_test::whenModal([&](QWidget* w) {
            auto* box = w->findChild<QCheckBox*>(QStringLiteral("ChkUse"));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), c.checkedAtOpening);
            EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LabState"))->text().startsWith("A password is set"),
                      c.storedPassword != nullptr)
                << "the dialog says whether a password is set";
            box->setChecked(c.check);
            answer(w, QString::fromStdU16String(c.password), QString::fromStdU16String(c.password));
        });
        yov::showParts().showSetPassword();
        EXPECT_EQ(yov::GetRegString(u"ScreenSaveUsePassword"), c.check ? u"1" : u"0");
        EXPECT_EQ(yov::GetRegString(u"Pw"), c.passwordAfter);
        programState().run.StopRequest = 0;
        bool asked = false;
        if (c.asks) {
            yov_test::whenModal([&](QWidget* w) {
                asked = true;
                w->findChild<QPushButton*>(QStringLiteral("CmdEsc"))->click();
            });
        }
        yov::ScrKeyCommand(27, 0);
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(programState().run.StopRequest != 0, !c.asks);
    }
}

// A title bar shows the whole caption: the window is as wide as the caption in a bold face of
// its font and the window manager's icon and three buttons, a square of two lines each, and
// their margins.
TEST_F(PasswordTest, TheDialogsAreWideEnoughForTheirTitles) {
    yov::SetPWFrm setter;
    yov::GetPwFrm asker;
    for (QWidget* w : std::initializer_list<QWidget*>{&setter, &asker}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        QFont bold = w->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        EXPECT_GE(w->width(), metrics.horizontalAdvance(w->windowTitle()) + 8 * metrics.height());
    }
}

}  // namespace
