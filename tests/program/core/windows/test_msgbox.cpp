/*
 * Checks the message box in two layers: layoutMsgBox turns measured sizes into positions with no
 * window, and ShowMsgBox shows the real box, returning the answer of the button pressed and
 * leaving it in DialogResult. The low eight bits of the style each show one of eight buttons, and
 * button index i answers the bit 1 << i, so style 3 shows Cmd[0] and Cmd[1], which answer 1 and 2.
 * Window tests queue whenModal callbacks that press keys or click buttons while the box is open,
 * and an installed AnsweringMsgBox replaces the window altogether.
 */
#include "program/core/windows/msgbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <QScreen>

#include <string>
#include <thread>
#include <vector>

#include "answering_msgbox.h"
#include "modal_driver.h"
#include "program/core/windows/modal.h"
#include "program/core/windows/msgbox_frm.h"
#include "program/core/windows/msgbox_layout.h"
#include "program/core/state/upper_calls.h"

namespace {

using yov::MsgBoxLayout;
using yov::MsgBoxMeasures;
using yov::MsgBxFrm;
using yov_test::whenModal;

// ---------------------------------------------------------------------------------------
// Layout, without a window.

struct LayoutCase {
    const char* name;
    int32_t style;
    int captionWidth;  // the same for every caption
    int textWidth;
    std::vector<int> buttonX;  // left edges of the shown buttons, in index order
    int buttonWidth;
    int innerWidth;
};

class MsgBoxLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Spare width is split into equal gaps, one more than the buttons: YesNo leaves 240 − 2·61 = 118,
// giving a left edge of 39, a gap of 40 and 39 on the right.
TEST_P(MsgBoxLayoutTest, ButtonsShareTheInnerWidth) {
    const LayoutCase& c = GetParam();
    MsgBoxMeasures m;
    m.style = c.style;
    m.captionWidths.fill(c.captionWidth);
    m.textWidth = c.textWidth;
    m.labelHeight = 13;
    m.buttonHeight = 21;
    const MsgBoxLayout l = yov::layoutMsgBox(m);

    EXPECT_EQ(l.buttonWidth, c.buttonWidth);
    EXPECT_EQ(l.innerWidth, c.innerWidth);
    // Label 13, a 20 gap, button 21 and a bottom margin of 10 make 64; buttons start at y 33, 10
    // below the label's bottom at 23.
    EXPECT_EQ(l.innerHeight, 13 + 20 + 21 + 10);
    EXPECT_EQ(l.label.x, 10);
    EXPECT_EQ(l.label.y, 10);
    std::vector<int> xs;
    for (int i = 0; i < yov::msgbox::kButtonCount; ++i) {
        if (!l.shown[i]) continue;
        xs.push_back(l.buttons[i].x);
        EXPECT_EQ(l.buttons[i].y, 33) << "button " << i;
        EXPECT_EQ(l.buttons[i].height, 21) << "button " << i;
    }
    EXPECT_EQ(xs, c.buttonX);
    EXPECT_EQ(l.count, static_cast<int>(c.buttonX.size()));
}

// Button width is the caption plus 10 but never under 61 in these cases: 70 → 80, 60 → 70, 30 →
// 61. AllEight needs 8·80 plus nine gaps of 10, which is 730, and LongText's 500-pixel text plus
// 10 on each side gives 520.
INSTANTIATE_TEST_SUITE_P(Styles, MsgBoxLayoutTest,
                         ::testing::Values(
                             // A short text gives the 240-pixel minimum; a lone button sits in the middle.
                             LayoutCase{"OkOnly", 64, 30, 50, {90}, 61, 240},
                             LayoutCase{"YesNo", 3, 30, 50, {39, 140}, 61, 240},
                             // Eight wide buttons set the width: gaps of 10.
                             LayoutCase{"AllEight", 255, 70, 50, {10, 100, 190, 280, 370, 460, 550, 640}, 80, 730},
                             LayoutCase{"LongText", 64, 30, 500, {230}, 61, 520},
                             LayoutCase{"NoButtons", 0, 30, 50, {}, 61, 240},
                             // Only the low eight bits name buttons.
                             LayoutCase{"HighBitsIgnored", 0x140, 30, 50, {90}, 61, 240},
                             LayoutCase{"RetryIgnoreCancel", 16 | 32 | 128, 60, 50, {10, 90, 170}, 70, 250}),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------
// The window.

class MsgBoxWindow : public ::testing::Test {
protected:
    // Every box a test opens must have closed its modal loop by the end.
    void TearDown() override { EXPECT_EQ(yov::modalState().ModalDepth, 0); }

    static MsgBxFrm* box(QWidget* w) { return qobject_cast<MsgBxFrm*>(w); }
    static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Sends the key to the focused button when there is one, as a real key press would arrive,
        // else to the window.
        QWidget* target = w->focusWidget() != nullptr ? w->focusWidget() : w;
        QTest::keyClick(target, key, mods);
    }
    yov_test::ModalWatchdog watchdog_;
    program_test::WindowMsgBoxes realBoxes_;
};

struct KeyAnswerCase {
    const char* name;
    int32_t style;
    Qt::Key key;
    int32_t answer;
};

class MsgBoxKeys : public MsgBoxWindow, public ::testing::WithParamInterface<KeyAnswerCase> {};

TEST_P(MsgBoxKeys, LetterPressesItsButton) {
    const KeyAnswerCase& c = GetParam();
    whenModal([&](QWidget* w) { press(w, c.key); });
    // The style bit of the pressed button comes back both as the result and in the shared dialog
    // result; Esc counts as Cancel when Cancel is shown.
    EXPECT_EQ(yov::ShowMsgBox(u"Go on?", c.style, u"Question"), c.answer);
    EXPECT_EQ(yov::modalState().DialogResult, c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, MsgBoxKeys,
    ::testing::Values(KeyAnswerCase{"OkOnly", 64, Qt::Key_O, 64}, KeyAnswerCase{"YesNoPressN", 3, Qt::Key_N, 2},
                      KeyAnswerCase{"YesNoPressY", 3, Qt::Key_Y, 1}, KeyAnswerCase{"YesToAll", 1 | 4, Qt::Key_A, 4},
                      KeyAnswerCase{"Retry", 16 | 128, Qt::Key_R, 16}, KeyAnswerCase{"Ignore", 32 | 128, Qt::Key_I, 32},
                      KeyAnswerCase{"Cancel", 64 | 128, Qt::Key_C, 128},
                      KeyAnswerCase{"EscIsCancel", 64 | 128, Qt::Key_Escape, 128}),
    [](const ::testing::TestParamInfo<KeyAnswerCase>& i) { return std::string(i.param.name); });

TEST_F(MsgBoxWindow, OnlyTheButtonsOfTheStyleAreShown) {
    whenModal([&](QWidget* w) {
        MsgBxFrm* b = box(w);
        ASSERT_NE(b, nullptr);
        std::vector<int> shown;
        for (int i = 0; i < 8; ++i)
            if (b->Cmd[i]->isVisible()) shown.push_back(i);
        EXPECT_EQ(shown, (std::vector<int>{0, 1}));
        EXPECT_EQ(b->windowTitle(), QStringLiteral("Title"));
        // The text's CRLF reaches the label as a lone line feed.
        EXPECT_EQ(b->Lab1->text(), QStringLiteral("Line one\nLine two"));
        // The window is sized to the inner width the layout computed.
        EXPECT_EQ(b->width(), b->layout().innerWidth);
        b->Cmd[1]->click();
    });
    EXPECT_EQ(yov::ShowMsgBox(u"Line one\r\nLine two", 3, u"Title"), 2);
}

TEST_F(MsgBoxWindow, AShortTextIs240PixelsWideInside) {
    whenModal([&](QWidget* w) {
        EXPECT_EQ(w->width(), 240);
        box(w)->Cmd[6]->click();
    });
    EXPECT_EQ(yov::ShowMsgBox(u"Done.", 64), 64);
}

TEST_F(MsgBoxWindow, ALongMessageWrapsInsideTheScreen) {
    std::u16string words;
    // 400 copies of an 11-character word are far wider than any screen, so the label must wrap to
    // more than one line.
    for (int i = 0; i < 400; ++i) words += u"locomotive ";
    whenModal([&](QWidget* w) {
        EXPECT_LE(w->width(), w->screen()->availableGeometry().width());
        EXPECT_TRUE(box(w)->Lab1->wordWrap());
        EXPECT_GT(box(w)->Lab1->height(), box(w)->Lab1->fontMetrics().lineSpacing());
        press(w, Qt::Key_O);
    });
    EXPECT_EQ(yov::ShowMsgBox(words, 64), 64);
}

TEST_F(MsgBoxWindow, OffTheMainThreadNoWindowIsMade) {
    int32_t answer = -1;
    // Called off the main thread, ShowMsgBox answers 0 and opens no window.
    std::thread worker([&] { answer = yov::ShowMsgBox(u"from a worker", 64); });
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MsgBoxWindow, TheLetterOfAHiddenButtonIsSwallowed) {
    whenModal([&](QWidget* w) {
        press(w, Qt::Key_O);  // O.K. is not part of style 3
        EXPECT_TRUE(w->isVisible());
        // answer() stays 0 until a shown button is chosen.
        EXPECT_EQ(box(w)->answer(), 0);
        press(w, Qt::Key_Y);
    });
    EXPECT_EQ(yov::ShowMsgBox(u"Sure?", 3), 1);
}

TEST_F(MsgBoxWindow, EnterPressesTheFocusedButton) {
    // Focus starts on the first shown button, Yes, so Return answers 1.
    whenModal([&](QWidget* w) { press(w, Qt::Key_Return); });
    EXPECT_EQ(yov::ShowMsgBox(u"Sure?", 3), 1);
}

TEST_F(MsgBoxWindow, ClosingTheWindowAnswersZero) {
    whenModal([&](QWidget* w) {
        press(w, Qt::Key_Escape);  // no Cancel button: Esc does nothing
        EXPECT_TRUE(w->isVisible());
        w->close();
    });
    EXPECT_EQ(yov::ShowMsgBox(u"Note", 64), 0);
}

TEST_F(MsgBoxWindow, ABoxOverAnOpenBoxHasItsOwnWindowAndAnswer) {
    QWidget* outer = nullptr;
    int32_t innerAnswer = -1;
    whenModal([&](QWidget* w) {
        outer = w;
        whenModal(
            [&](QWidget* inner) {
                // The inner box is a separate window, so the outer one stays open and can still be
                // closed afterwards without an answer, returning 0.
                EXPECT_NE(inner, outer);
                EXPECT_EQ(yov::modalState().ModalDepth, 2);
                press(inner, Qt::Key_O);
            },
            outer);
        innerAnswer = yov::ShowMsgBox(u"Inner", 64);
        EXPECT_EQ(yov::modalState().ModalDepth, 1);
        EXPECT_TRUE(outer->isVisible());
        outer->close();  // the outer box is closed without a button
    });
    EXPECT_EQ(yov::ShowMsgBox(u"Outer", 3), 0);
    EXPECT_EQ(innerAnswer, 64);
}

TEST_F(MsgBoxWindow, AnInstalledBoxAnswersWithoutAWindowUntilItGoes) {
    {
        // While this object lives, ShowMsgBox answers kRetry, here 16, without a window, and
        // records each request's text, title, style and help id; leaving the block removes it.
        const program_test::AnsweringMsgBox answering(yov::msgbox::kRetry);
        EXPECT_EQ(yov::ShowMsgBox(u"Disk full", 16 | 128, u"Saving", 7), 16);
        ASSERT_EQ(answering.requests.size(), 1u);
        const program_test::MsgBoxRequest& seen = answering.requests[0];
        EXPECT_EQ(seen.text, u"Disk full");
        EXPECT_EQ(seen.title, u"Saving");
        EXPECT_EQ(seen.style, 16 | 128);
        EXPECT_EQ(seen.helpId, 7);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    whenModal([&](QWidget* w) { press(w, Qt::Key_O); });
    EXPECT_EQ(yov::ShowMsgBox(u"Shown again", 64), 64) << "the real box is back once the stand-in goes";
}

// A box belongs to the modal window it is asked from, and stands above all windows while
// that one is kept so; the kept box goes back to standing alone afterwards.
TEST_F(MsgBoxWindow, ABoxBelongsToTheWindowItIsAskedFrom) {
    for (const bool onTop : {true, false}) {
        SCOPED_TRACE(onTop ? "an owner kept above all" : "an ordinary owner");
        QWidget owner(nullptr, Qt::Dialog);
        owner.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        QWidget* ownersBox = nullptr;
        whenModal([&](QWidget* w) {
            whenModal(
                [&](QWidget* b) {
                    ownersBox = b;
                    ASSERT_NE(b->windowHandle(), nullptr);
                    EXPECT_EQ(b->windowHandle()->transientParent(), owner.windowHandle());
                    EXPECT_EQ(b->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
                    press(b, Qt::Key_O);
                },
                w);
            // Asked while the owner's modal loop runs, so the box gets the owner as its transient
            // parent and copies its stays-on-top flag.
            yov::ShowMsgBox(u"Incorrect password", 64);
            w->hide();
        });
        yov::ShowModal(&owner, u"");
        ASSERT_NE(ownersBox, nullptr);
        // The same box is read after the owner's loop ends: it no longer has a parent window or
        // the on-top flag.
        EXPECT_EQ(ownersBox->windowHandle()->transientParent(), nullptr);
        EXPECT_FALSE(ownersBox->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
}

TEST_F(MsgBoxWindow, HelpIdIsKeptOnTheWindow) {
    whenModal([&](QWidget* w) {
        // The help id is stored as a dynamic property of the box.
        EXPECT_EQ(w->property("WhatsThisHelpID").toInt(), 4321);
        press(w, Qt::Key_O);
    });
    EXPECT_EQ(yov::ShowMsgBox(u"Topic", 64, u"", 4321), 64);
}

}  // namespace
