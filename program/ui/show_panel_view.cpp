/*
 * Builds the speed and limits panel that floats over the full-screen show: four rows of caption,
 * slider and value box, the three limit rows each with a check box, and a Cancel, O.K. and Save
 * row under them. Each control's signal is turned into its row or button index and handed to the
 * Scr… and HandleSliderChange handlers. The constructor registers the panel through
 * SetPanelControls and sets PanelOpen to 0; the destructor undoes both only while the registered
 * panel is still this one. The row accessors ignore an index outside 0..kPanelRows-1, and getters
 * then return 0, false or an empty text. Mouse presses and keys are accepted here so that they
 * stay with the panel and do not reach the show window.
 */
#include "program/ui/show_panel_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include "program/core/texts/qt_text.h"
#include "program/core/texts/localize.h"
#include "program/core/windows/mnemonics.h"
#include "program/core/windows/utilities.h"

namespace yov {

namespace {

// A caption with its access letter after "&", and the tag that setControlTag gives the control.
struct RowText {
    const char16_t* caption;
    const char16_t* tag;
};
// Every control has its access letter: the panel is used from the keyboard of a full-screen
// show as much as with the mouse.
constexpr RowText kRows[kPanelRows] = {
    {u"&Speed:", u"PNSPD"},
    {u"Limit active &tracks", u"PNLIN"},
    {u"Limit by total vehicle &length", u"PNLEN"},
    {u"Limit by &processor load", u"PNPRC"},
};
// Indexed like BCmd: entry 0 has no button, 1 is Cancel, 2 is O.K. and 3 is Save. keyPressEvent
// and setAcceptEnabled use these same numbers.
constexpr RowText kButtons[kPanelRows] = {
    {nullptr, nullptr}, {u"&Cancel", u"ESC"}, {u"&O.K.", u"OK"}, {u"Sa&ve", u"SAVE"}};
constexpr int kSliderWidth = 200;
constexpr int kValueWidth = 60;

bool validRow(int row) { return row >= 0 && row < kPanelRows; }

}  // namespace

ShowPanelView::ShowPanelView(QWidget* showWindow) : QFrame(showWindow) {
    setObjectName(QStringLiteral("SpeedContainer"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setMouseTracking(true);
    // The panel is drawn in the desktop's window colours, not in the scene's colour that the
    // show window's palette carries: every role is the panel's own, none inherited.
    QPalette colours = QApplication::palette(this);
    // With every resolve bit set, each role counts as set on the panel itself, so the parent's
    // palette replaces none of them.
    colours.setResolveMask(~QPalette::ResolveMask{0});
    setPalette(colours);
    auto* grid = new QGridLayout(this);
    // Grid columns are 0 for the check box, 1 for the caption, 2 for the slider and 3 for the
    // value box. Row 0 gets no check box, so Chk[0] is never created.
    for (int row = 0; row < kPanelRows; ++row) {
        LLab[row] = new QLabel(toQString(kRows[row].caption), this);
        setControlTag(LLab[row], kRows[row].tag);
        LLab[row]->installEventFilter(this);
        HScr[row] = new QScrollBar(Qt::Horizontal, this);
        HScr[row]->setMinimumWidth(kSliderWidth);
        VTxt[row] = new QLineEdit(this);
        VTxt[row]->setFixedWidth(kValueWidth);
        int column = 0;
        if (row > 0) {
            Chk[row] = new QCheckBox(this);
            grid->addWidget(Chk[row], row, column);
            connect(Chk[row], &QCheckBox::clicked, this, [this, row] { Chk_Click(row); });
        }
        ++column;
        grid->addWidget(LLab[row], row, column++);
        // A row's letter switches its limit (the check box), or goes to the speed slider.
        LLab[row]->setBuddy(row > 0 ? static_cast<QWidget*>(Chk[row]) : HScr[row]);
        grid->addWidget(HScr[row], row, column++);
        grid->addWidget(VTxt[row], row, column++);
        connect(HScr[row], &QScrollBar::valueChanged, this, [this, row] { HScr_Change(row); });
        connect(VTxt[row], &QLineEdit::textChanged, this, [this, row] { VTxt_Change(row); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Starts at 1 because kButtons[0] is the empty entry.
    for (int i = 1; i < kPanelRows; ++i) {
        BCmd[i] = new QPushButton(toQString(kButtons[i].caption), this);
        BCmd[i]->setAutoDefault(true);  // Enter on a button is that button
        setControlTag(BCmd[i], kButtons[i].tag);
        buttons->addWidget(BCmd[i]);
        connect(BCmd[i], &QPushButton::clicked, this, [this, i] { BCmd_Click(i); });
    }
    // The button row goes below the last control row and spans all four columns.
    grid->addLayout(buttons, kPanelRows, 0, 1, 4);
    LocalizeForm(this);
    MakeMnemonicsUnique(this);
    hide();
    SetPanelControls(this);
    panelState().PanelOpen = 0;
}

ShowPanelView::~ShowPanelView() {
    if (PanelControls() == this) {
        SetPanelControls(nullptr);
        panelState().PanelOpen = 0;
    }
}

void ShowPanelView::BCmd_Click(int index) { ScrPanelCommand(index); }
void ShowPanelView::Chk_Click(int index) { ScrLimitCheck(index); }
// Row 0 has no check box. setChecked does not emit clicked, so the handler is called by hand after
// the flip.
void ShowPanelView::LLab_Click(int index) {
    if (index < 1 || index >= kPanelRows) return;
    Chk[index]->setChecked(!Chk[index]->isChecked());
    Chk_Click(index);
}
void ShowPanelView::HScr_Change(int index) { HandleSliderChange(index); }
void ShowPanelView::VTxt_Change(int index) { ScrValueChange(index); }

void ShowPanelView::layOut() {
    // The captions in one column as wide as the widest.
    std::array<QWidget*, kPanelRows> labels{LLab[0], LLab[1], LLab[2], LLab[3]};
    // Example: captions 80, 120, 150 and 140 pixels wide make every caption at least 150 wide.
    const int32_t width = GetMaxCaptionWidth(labels);
    for (QLabel* l : LLab) l->setMinimumWidth(width);
    adjustSize();
}

void ShowPanelView::centre() {
    adjustSize();
    const QWidget* window = parentWidget();
    if (window == nullptr) return;
    // Example: a panel 300×200 in an 800×600 window is moved to (250, 200).
    move((window->width() - width()) / 2, (window->height() - height()) / 2);
}

void ShowPanelView::setSliderRange(int row, int32_t minimum, int32_t maximum) {
    if (validRow(row)) HScr[row]->setRange(minimum, maximum);
}
int32_t ShowPanelView::sliderMinimum(int row) const { return validRow(row) ? HScr[row]->minimum() : 0; }
int32_t ShowPanelView::sliderMaximum(int row) const { return validRow(row) ? HScr[row]->maximum() : 0; }
int32_t ShowPanelView::sliderValue(int row) const { return validRow(row) ? HScr[row]->value() : 0; }
void ShowPanelView::setSliderValue(int row, int32_t value) {
    if (validRow(row)) HScr[row]->setValue(value);
}
std::u16string ShowPanelView::text(int row) const {
    return validRow(row) ? VTxt[row]->text().toStdU16String() : std::u16string();
}
void ShowPanelView::setText(int row, const std::u16string& text) {
    if (validRow(row)) VTxt[row]->setText(toQString(text));
}
// Row 0 has no check box and always reads as unchecked.
bool ShowPanelView::checked(int row) const { return row >= 1 && row < kPanelRows && Chk[row]->isChecked(); }
void ShowPanelView::setChecked(int row, bool on) {
    if (row >= 1 && row < kPanelRows) Chk[row]->setChecked(on);
}
void ShowPanelView::setRowEnabled(int row, bool on) {
    if (!validRow(row)) return;
    HScr[row]->setEnabled(on);
    VTxt[row]->setEnabled(on);
}
// O.K. and Save are disabled together; Cancel stays available.
void ShowPanelView::setAcceptEnabled(bool on) {
    BCmd[2]->setEnabled(on);
    BCmd[3]->setEnabled(on);
}
void ShowPanelView::setPanelVisible(bool on) {
    setVisible(on);
    if (!on) {
        // The keys go to the show again.
        if (parentWidget() != nullptr) parentWidget()->setFocus();
        return;
    }
    raise();
    // The panel opens with the keyboard on the speed slider.
    HScr[0]->setFocus();
}

// Accepting stops the press from propagating to the show window under the panel.
void ShowPanelView::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ShowPanelView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ShowPanelView::keyPressEvent(QKeyEvent* event) {
    // Esc is Cancel and Enter O.K., as in a dialog; every other key stays the panel's, so
    // that a key typed beside a value box does not end the show.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape: BCmd_Click(1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter does nothing while O.K. is disabled, the same as clicking a disabled button.
        if (BCmd[2]->isEnabled()) BCmd_Click(2);
        break;
    default: break;
    }
}

// A press on a caption is taken as a click on its row, and returning true keeps the label from
// handling it too.
bool ShowPanelView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int row = 0; row < kPanelRows; ++row) {
            if (watched == LLab[row]) {
                LLab_Click(row);
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace yov
