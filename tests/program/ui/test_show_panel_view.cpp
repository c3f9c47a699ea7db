// The speed and limits panel in a show window under the offscreen platform: it opens with
// the running values, changes the speed of the running show at once, keeps out-of-range
// texts from being accepted, and its three buttons cancel, keep or store the values.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "program/core/settings/settings.h"
#include "program/scene/script_reader.h"
#include "program/show/display_start.h"
#include "program/show/frame_step.h"
#include "program/show/show_window_rules.h"
#include "program/ui/show_input_wiring.h"
#include "program/ui/show_panel_view.h"
#include "program/ui/show_windows.h"
#include "show_input_fixture.h"

namespace {

using yov::panelState;
using yov::programState;
using yov::showState;

// Builds a running windowed show for each panel test. The machine screen is 1000 x 600 and the
// picture height is 52. The speed factor is 0.025. The fixture finds the panel as a child of the
// show window, so a panel exists once MakeShowView has made the view. Rows are reached by index
// through HScr (sliders), VTxt (texts), Chk (check boxes), LLab (captions) and BCmd (buttons).
class PanelTest : public show_test::ShowInputTest {
protected:
    void SetUp() override {
        ShowInputTest::SetUp();
        yov::programState().machine.ScreenWidthPx = 1000;
        yov::programState().machine.ScreenHeightPx = 600;
        yov::programState().Shared.PictureHeight = 52;   // with the default 1 above and 7 below: 10 lines
        yov::programState().run.RunFlags = 0x1D | 0x20;  // a show runs
        showState().SpeedFactor = 0.025f;
        view = yov::MakeShowView(0);
        view->clearAndShow();
        panel = yov::ShowWindowOf(view.get())->findChild<yov::ShowPanelView*>();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        // The view goes first and the posted deferred deletions are sent next, so the window's
        // widgets are gone before ShowInputTest tears down the state they read.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShowInputTest::TearDown();
    }
    // The panel reacts to setText at once: type(0, "80") sets the running speed to 0.080 with no
    // other event.
    void type(int row, const char* text) { panel->VTxt[row]->setText(QString::fromLatin1(text)); }

    std::unique_ptr<yov::ShowView> view;
    yov::ShowPanelView* panel = nullptr;
};

// The values shown follow from the fixture. A speed of 0.025 gives slider 25, which is
// thousandths. A 600-pixel screen of 60-pixel lines gives a line slider of at most 10. Length
// slider 40 reads "4000", since the length text counts hundreds of pixels per slider step.
TEST_F(PanelTest, VOpensThePanelWithTheRunningValues) {
    EXPECT_FALSE(panel->isVisible());
    yov::ScrKeyCommand('V', 0);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panelState().PanelOpen, 1);
    EXPECT_EQ(panel->HScr[0]->value(), 25);
    EXPECT_EQ(panel->VTxt[0]->text(), QStringLiteral("25"));
    EXPECT_EQ(panel->HScr[1]->maximum(), 10);
    EXPECT_EQ(panel->HScr[1]->value(), 3);
    EXPECT_EQ(panel->HScr[2]->maximum(), 100);
    EXPECT_EQ(panel->HScr[2]->value(), 40);
    EXPECT_EQ(panel->VTxt[2]->text(), QStringLiteral("4000"));
    EXPECT_EQ(panel->HScr[3]->value(), 70);
    for (int row = 1; row <= 3; ++row) EXPECT_FALSE(panel->HScr[row]->isEnabled());  // limits off
}

TEST_F(PanelTest, ThePanelChangesTheSpeedOfTheRunningShow) {
    yov::ScrKeyCommand(4214, 0);
    // Slider and text follow each other both ways: the slider at 60 sets 0.060 and the text "60",
    // and the text "80" sets the slider to 80.
    panel->HScr[0]->setValue(60);
    EXPECT_FLOAT_EQ(showState().SpeedFactor, 0.060f);
    EXPECT_EQ(panel->VTxt[0]->text(), QStringLiteral("60"));
    type(0, "80");
    EXPECT_FLOAT_EQ(showState().SpeedFactor, 0.080f);
    EXPECT_EQ(panel->HScr[0]->value(), 80);
    panel->BCmd[2]->click();  // O.K.: the mode keeps the speed for this program run
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panelState().PanelOpen, 0);
    // O.K. keeps the speed in the mode's settings but writes no registry entry, so reading SpeedW
    // falls back to its default.
    EXPECT_FLOAT_EQ(programState().settings.Show.SpeedFactor[0], 0.080f);
    EXPECT_EQ(yov::GetRegString(u"SpeedW", u"none"), u"none");
}

TEST_F(PanelTest, RunningSpeedsSnapToTheSlider) {
    struct Case {
        float running;
        int32_t slider;
        float after;
    };
    // The slider runs from 1 to 100 thousandths, and the running speed is snapped to the slider's
    // value. For example, 0.5 clamps to 100 and becomes 0.1, 0.0002 clamps to 1 and becomes 0.001,
    // and 0.0304 rounds to 30 and becomes 0.03.
    for (const Case& c : {Case{0.5f, 100, 0.1f}, Case{0.0002f, 1, 0.001f}, Case{0.0304f, 30, 0.03f}}) {
        showState().SpeedFactor = c.running;
        yov::ScrPanelInit();
        EXPECT_EQ(panel->HScr[0]->value(), c.slider);
        EXPECT_FLOAT_EQ(showState().SpeedFactor, c.after);
        // Each case ends with panel command 1 before the next ScrPanelInit.
        yov::ScrPanelCommand(1);
    }
}

// Texts on the length row are stored as typed, while the slider is not. For example, "250" is
// stored as 250, while the slider drops to 2 and its text to "200". A line count above the 10
// lines on screen disables O.K. and Save and leaves the stored 3. Row 3's text is in tenths, so
// "35" gives 3.5.
TEST_F(PanelTest, TheLengthBoxCountsPixelsAndOutOfRangeTextsAreRefused) {
    yov::ScrPanelInit();
    panel->Chk[2]->click();
    EXPECT_TRUE(panel->HScr[2]->isEnabled());
    EXPECT_EQ(programState().settings.Show.LimLenB[0], 1);
    type(2, "250");
    EXPECT_EQ(panel->HScr[2]->value(), 2);
    EXPECT_EQ(programState().settings.Show.LimLenV[0], 250);
    EXPECT_EQ(panel->VTxt[2]->text(), QStringLiteral("200"));
    type(1, "11");  // above the lines on screen
    EXPECT_FALSE(panel->BCmd[2]->isEnabled());
    EXPECT_FALSE(panel->BCmd[3]->isEnabled());
    EXPECT_EQ(programState().settings.Show.LimLinV[0], 3);
    type(1, "abc");  // no number: nothing changes
    EXPECT_FALSE(panel->BCmd[2]->isEnabled());
    type(1, "7");
    EXPECT_TRUE(panel->BCmd[2]->isEnabled());
    EXPECT_TRUE(panel->BCmd[3]->isEnabled());
    EXPECT_EQ(programState().settings.Show.LimLinV[0], 7);
    type(3, "35");
    EXPECT_FLOAT_EQ(programState().settings.Show.LimProcV[0], 3.5f);
}

// Cancel puts back the limits and the mode's stored speed as they were at opening. It does not put
// back the running speed.
TEST_F(PanelTest, CancelRestoresTheLimitsAndTheModesSpeed) {
    yov::ScrPanelInit();
    QTest::mouseClick(panel->LLab[1], Qt::LeftButton);  // a row's caption switches its limit
    EXPECT_TRUE(panel->Chk[1]->isChecked());
    EXPECT_EQ(programState().settings.Show.LimLinB[0], 1);
    EXPECT_EQ(yov::programState().run.StopRequest, 0);  // a click on the panel is not the show's
    type(1, "5");
    type(0, "90");
    panel->BCmd[1]->click();
    EXPECT_EQ(programState().settings.Show.LimLinB[0], 0);
    EXPECT_EQ(programState().settings.Show.LimLinV[0], 3);
    EXPECT_FLOAT_EQ(programState().settings.Show.SpeedFactor[0], 0.025f);
    EXPECT_FLOAT_EQ(showState().SpeedFactor, 0.090f);  // the running speed stays as set
}

// With ShowMode 1 the values go to the entries ending in F and to index 1 of the settings. The
// speed is stored as its slider value, and the length as the text "4000". When the script sets the
// speed, both speed controls are disabled and Save leaves SpeedF as it was.
TEST_F(PanelTest, SaveStoresTheModesValuesAndAFixedSpeedStaysOut) {
    yov::programState().run.ShowMode = 1;
    yov::ScrPanelInit();
    type(0, "40");
    panel->Chk[3]->click();
    type(3, "123");
    panel->BCmd[3]->click();
    EXPECT_EQ(yov::GetRegNumber(u"SpeedF", 0), 40);
    EXPECT_EQ(yov::GetRegNumber(u"LimProcBF", 0), 1);
    EXPECT_EQ(yov::GetRegNumber(u"LimProcVF", 0), 123);
    EXPECT_EQ(yov::GetRegString(u"LimLenVF"), u"4000");
    EXPECT_EQ(yov::GetRegNumber(u"LimLinVF", 0), 3);
    EXPECT_FLOAT_EQ(programState().settings.Show.SpeedFactor[1], 0.040f);

    SCOPED_TRACE("with $SPEED in the script");
    yov::SaveRegNumber(u"SpeedF", 7);
    yov::scriptReader().S.Run.SpeedSet = 1;
    yov::ScrPanelInit();
    EXPECT_FALSE(panel->HScr[0]->isEnabled());
    EXPECT_FALSE(panel->VTxt[0]->isEnabled());
    panel->BCmd[3]->click();
    EXPECT_EQ(yov::GetRegNumber(u"SpeedF", 0), 7);
}

// A resize ends the panel as Cancel does, so the typed line count of 5 gives way to the stored 3.
TEST_F(PanelTest, ResizingTheWindowedShowCancelsThePanel) {
    yov::ScrPanelInit();
    type(1, "5");
    yov::ShowWindowOf(view.get())->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(panelState().PanelOpen, 0);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(programState().settings.Show.LimLinV[0], 3);
}

}  // namespace
