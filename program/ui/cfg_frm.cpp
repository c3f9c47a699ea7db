/*
 * Builds the settings dialog's widgets (a header band, a tab strip, a file page, a display-mode
 * page and a hidden page), then connects them through connectHandlers. Layout works in two steps.
 * measureCaptions collects caption widths and style-dependent heights into widths_ and metrics_.
 * On every resize, Form_Resize feeds these to LayoutCfg and places each control from the returned
 * CfgLayout. Form_Resize does nothing while widths_.MinDialogWidth is still zero. closeEvent
 * releases the settings slot, and WireSettingsDialog installs the option-menu view and the
 * script-link callback used by the rest of the program.
 */
#include "program/ui/cfg_frm.h"
#include "program/core/windows/context_help.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "program/core/texts/qt_text.h"
#include "program/core/windows/window_placement.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/texts/localize.h"
#include "program/core/texts/number_text.h"
#include "program/core/texts/program_error.h"
#include "program/core/windows/form_icons.h"
#include "program/core/windows/form_members.h"
#include "program/core/windows/mnemonics.h"
#include "program/core/windows/option_groups.h"
#include "program/core/windows/utilities.h"
#include "program/core/state/upper_calls.h"
#include "program/dialogs/cfg_state.h"
#include "program/dialogs/display_modes.h"
#include "program/dialogs/script_options.h"
#include "program/scene/script_reader.h"
#include "program/ui/text_window.h"
#include "program/ui/window_ops_qt.h"
#include "program/ui/ui_part.h"

namespace yov {

namespace {

// Sizes are in pixels, not points, so both dialog fonts keep the same pixel height whatever the
// screen's DPI.
constexpr int kTextPixels = 11;
constexpr int kTitlePixels = 13;

// A null caption or tag skips that step, so the control keeps Qt's empty default.
template <typename T>
T* make(QWidget* parent, const char16_t* caption, const char16_t* tag) {
    auto* w = new T(parent);
    if (caption != nullptr) setControlCaption(w, caption);
    if (tag != nullptr) setControlTag(w, tag);
    return w;
}

// The frame's caption goes straight to setTitle. The title's emptiness later decides the contents
// rectangle in groupContents.
QGroupBox* frame(QWidget* parent, const char16_t* caption, const char16_t* tag) {
    auto* g = new QGroupBox(parent);
    if (caption != nullptr) g->setTitle(toQString(caption));
    if (tag != nullptr) setControlTag(g, tag);
    return g;
}

void place(QWidget* w, const CfgRect& r) { MoveForm(w, r.x, r.y, r.w, r.h); }

// Where a frame's controls may stand: inside its line and below its caption.
QRect groupContents(const QGroupBox* g) {
    // The option is filled by hand as the style would fill it for drawing, so the contents
    // rectangle matches what is painted.
    QStyleOptionGroupBox o;
    o.initFrom(g);
    o.text = g->title();
    o.lineWidth = 1;
    // The label sub-control is asked for only when there is a title, so an uncaptioned frame's
    // contents start just under its line.
    o.subControls = QStyle::SC_GroupBoxFrame | (g->title().isEmpty() ? QStyle::SC_None : QStyle::SC_GroupBoxLabel);
    o.textAlignment = g->alignment();
    return g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxContents, g);
}

// How wide a display-mode combo must be to show every item it may offer whole: the widest
// caption of a depth, a resolution or a rate, and the combo's own room beside its text.
int32_t modeComboWidth(const QComboBox* combo) {
    const QFontMetrics m = combo->fontMetrics();
    int32_t text = 0;
    // Every depth caption is measured, plus one sample each from ResolutionCaption and
    // RateCaption, so the width does not depend on the items currently in the list.
    for (const int32_t depth : {4, 8, 16, 24, 32})
        text = std::max(text, static_cast<int32_t>(m.horizontalAdvance(toQString(DepthCaption(depth)))));
    text = std::max(text, static_cast<int32_t>(m.horizontalAdvance(toQString(ResolutionCaption(8888, 8888)))));
    text = std::max(text, static_cast<int32_t>(m.horizontalAdvance(toQString(RateCaption(888)))));
    QStyleOptionComboBox o;
    o.initFrom(combo);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, combo);
    // combo width minus edit-field width is the combo's own frame and arrow. For example, with
    // text 80, combo 100 and field 76, the result is 80 + 24 + 1 = 105.
    return text + combo->width() - field.width() + 1;
}

}  // namespace

const QFont& cfgFont() {
    // The font is built once, on the first call, and every later call returns the same object.
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(kTextPixels);
        return f;
    }();
    return font;
}

const QFont& cfgTitleFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(kTitlePixels);
        f.setBold(true);
        return f;
    }();
    return font;
}

CfgFrm::CfgFrm() : QWidget(nullptr) {
    // Once a close is accepted, Qt deletes the dialog, so closeEvent's acceptance ends its life.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(cfgFont());
    setControlTag(this, u"CFG");
    setProperty(kHelpIdProperty, kSettingsSlot);  // F1: the help page's part about it
    setWindowTitle(QStringLiteral("Yov"));
    const ProgramState& ms = programState();
    // Machine metrics of zero or less fall back to fixed figures. Integer division gives 21, 13
    // and 19 pixels.
    metrics_.rowHeight = ms.machine.CtlHeightPx > 0 ? ms.machine.CtlHeightPx : 315 / 15;
    metrics_.lineHeight = ms.machine.TextHeightPx > 0 ? ms.machine.TextHeightPx : 195 / 15;
    metrics_.statusBarHeight = ms.machine.EditHeightPx > 0 ? ms.machine.EditHeightPx : 285 / 15;
    build();
}

// Replaces the members registered in build with empty ones before the widget goes.
CfgFrm::~CfgFrm() { SetFormMembers(this, {}); }

void CfgFrm::build() {
    // Client takes all stretch, and the status bar keeps a fixed height below it.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Client = new QWidget(this);
    root->addWidget(Client, 1);
    SBar = new QStatusBar(this);
    SBar->setSizeGripEnabled(false);
    SBar->setFixedHeight(metrics_.statusBarHeight);
    root->addWidget(SBar);
    Timer1 = new QTimer(this);
    // Only the interval is set here; the timer is not started in this file.
    Timer1->setInterval(20);
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    Tab1Pane = new QWidget(Client);
    // Tab1Pane holds both the bar and the body frame. Form_Resize sizes them by hand, not through
    // a layout.
    Tab1 = new QTabBar(Tab1Pane);
    QFont tabFont = cfgFont();
    Tab1->setFont(tabFont);
    Tab1->setDrawBase(false);
    const struct {
        const char16_t* caption;
        const char16_t* tag;
    } tabs[] = {{u"Main", u"FILS"}, {u"Full Screen", u"FULLS"}, {u"Window", u"WIN"}, {u"Files", u""}};
    for (const auto& t : tabs) {
        const int i = Tab1->addTab(toQString(t.caption));
        Tab1->setTabData(i, toQString(t.tag));
    }
    auto* pane = new QFrame(Tab1Pane);
    // Form_Resize finds the body by this object name, so the name must not change.
    pane->setObjectName(QStringLiteral("Tab1Body"));
    pane->setFrameShape(QFrame::StyledPanel);
    // This also fires when FCmd or turnPage set the index, so every way of choosing a page goes
    // through Tab1_Click.
    QObject::connect(Tab1, &QTabBar::currentChanged, this, [this](int) { Tab1_Click(); });

    buildHeader();
    buildMainPage();
    buildModePage();
    // SFrm stays hidden and only carries CmbStkV.
    SFrm = new QWidget(Client);
    SFrm->hide();
    CmbStkV = new QComboBox(SFrm);

    // Registers FCmd as this form's command entry, with the second member left empty.
    SetFormMembers(this, {[this](int16_t& code, int32_t& a1, int32_t& a2, int32_t& a3, int32_t& a4) {
                              return FCmd(code, a1, a2, a3, a4);
                          },
                          {}});
    // Must follow the three build steps, because it connects signals of controls they create.
    connectHandlers();
    // The speed box, the one box of its page without a check box before it, takes its
    // label's letter (a page has fewer letters than controls: the file and display-mode boxes
    // come first in their frames and are reached with Tab). Alt+1 to Alt+4 choose the pages,
    // so no caption takes their digits; Tab comes to an option group on its chosen option.
    LabSpeed->setBuddy(TxtSpeed);
    // Tells the mnemonic code that Alt+1 to Alt+4 are taken.
    setProperty(kReservedLetters, QStringLiteral("1234"));
    TabToChosenOptions(this);
}

void CfgFrm::buildHeader() {
    Shape1 = new QFrame(Client);
    Shape1->setFrameShape(QFrame::Box);
    // The band fills with white itself, independent of the theme's window colour.
    Shape1->setAutoFillBackground(true);
    QPalette p = Shape1->palette();
    p.setColor(QPalette::Window, Qt::white);
    Shape1->setPalette(p);
    for (auto& pic : Pic) pic = new QLabel(Client);
    LabN = make<QLabel>(Client, nullptr, u"ROLV");
    LabN->setFont(cfgTitleFont());
    // The band is white under every theme (the header pictures are drawn on white): the title
    // on it keeps the band's own text colour, not the theme's, which may be light.
    QPalette title = LabN->palette();
    title.setColor(QPalette::WindowText, Qt::black);
    LabN->setPalette(title);
    CmdOk = make<QPushButton>(Client, u"&O.K.", u"OK");
    CmdHlp = make<QPushButton>(Client, u"&Info", u"INFO");
    CmdAbout = make<QPushButton>(Client, u"&About", u"ABOUT");
}

void CfgFrm::buildMainPage() {
    FFrm = new QWidget(Client);
    LabF[0] = make<QLabel>(FFrm, u"Timetable file name:", u"CNFNAM");
    LabF[1] = make<QLabel>(FFrm, u"Stock list definition file name:", u"STKNAM");
    const char16_t* comboTags[] = {u"#CNFNAM", u"#STKNAM"};
    for (size_t i = 0; i < 2; ++i) {
        CmbFil[i] = new QComboBox(FFrm);
        CmbFil[i]->setEditable(true);
        // NoInsert keeps a typed name from being added to the list as a new item.
        CmbFil[i]->setInsertPolicy(QComboBox::NoInsert);
        setControlTag(CmbFil[i], comboTags[i]);
        CmdBrw[i] = make<QPushButton>(FFrm, u"&Browse", u"BRW");
    }
    ChkBackup = make<QCheckBox>(FFrm, u"Backup files", u"WBAK");
    CmdStockList = make<QPushButton>(FFrm, u"&Stock List", u"STKLST");
    // Form_Resize shows it on the first placement and then runs MakeMnemonicsUnique once.
    CmdStockList->hide();  // the first layout shows it
    CmdTestWindow = make<QPushButton>(FFrm, u"Test in Window", u"TWIN");
    CmdTestFull = make<QPushButton>(FFrm, u"Test Full Screen", u"TSCR");
    CmdHidden[0] = make<QPushButton>(FFrm, u"Edit &Timetable", u"ATIMED");
    CmdHidden[1] = make<QPushButton>(FFrm, u"&Description Editor", u"DESCED");
    CmdHidden[2] = make<QPushButton>(FFrm, u"&Graphic Testpad", u"GRAPH");
    for (QPushButton* b : CmdHidden) b->hide();
    FrmCache = frame(FFrm, u"Cache", u"CACHE");
    OptCache[0] = make<QRadioButton>(FrmCache, u"&No", u"CANO");
    OptCache[1] = make<QRadioButton>(FrmCache, u"&Use", u"USE");
    OptCache[2] = make<QRadioButton>(FrmCache, u"&Load", u"LDCA");
    // "&&" shows a literal ampersand; the single "&" marks the mnemonic.
    OptCache[3] = make<QRadioButton>(FrmCache, u"Load && Sa&ve", u"LDSV");
    CmdClear = make<QPushButton>(FrmCache, u"Clear", u"CLRC");
}

void CfgFrm::buildModePage() {
    WFrm = new QWidget(Client);
    FrmDraw = frame(WFrm, u"Draw method", u"DRWM");
    const struct {
        const char16_t* caption;
        const char16_t* tag;
    } methods[] = {{u"GDI, &Vehicles", u"GDI"},
                   {u"&GDI, Trains", u"BURST"},
                   {u"DirectX, single frame", u"SINGLE"},
                   {u"&DirectX, dual frame", u"FLIP"},
                   {u"&DirectX, triple frame", u"FLP3"}};
    // methods has five entries, so OptAlg must not hold more than five buttons.
    for (size_t i = 0; i < OptAlg.size(); ++i)
        OptAlg[i] = make<QRadioButton>(FrmDraw, methods[i].caption, methods[i].tag);
    // The frame is untitled, which is why measureRows uses it for plainTop.
    FramDX = frame(WFrm, nullptr, nullptr);
    ChkAct = make<QCheckBox>(FramDX, u"Use actual settings", u"UACT");
    ModeLabel[0] = make<QLabel>(FramDX, u"Screen:", u"SAREA");
    ModeLabel[1] = make<QLabel>(FramDX, u"Color:", u"PAL");
    ModeLabel[2] = make<QLabel>(FramDX, u"Frequency:", u"FREQ");
    const char16_t* comboTags[] = {u"#SAREA", u"#PAL", u"#FREQ"};
    for (size_t i = 0; i < 3; ++i) {
        ModeCombo[i] = new QComboBox(FramDX);
        setControlTag(ModeCombo[i], comboTags[i]);
    }
    FrmSeq = frame(WFrm, u"Sequence", u"SEQ");
    OptSeq[0] = make<QRadioButton>(FrmSeq, u"Fixed - from &begin", u"SQFIX");
    OptSeq[1] = make<QRadioButton>(FrmSeq, u"Fix - &continued", u"SQCNT");
    OptSeq[2] = make<QRadioButton>(FrmSeq, u"Random - in block", u"RNDBLK");
    OptSeq[3] = make<QRadioButton>(FrmSeq, u"&Random", u"RND");
    ChkSkipErr = make<QCheckBox>(WFrm, u"Skip &Errors", u"SKPE");
    FrmStp = frame(WFrm, u"Stop on:", u"STPO");
    ChkStopKey = make<QCheckBox>(FrmStp, u"&Keyboard Key", u"KKEY");
    ChkStopMove = make<QCheckBox>(FrmStp, u"&Mouse Move", u"MMOV");
    ChkStopClick = make<QCheckBox>(FrmStp, u"Mouse Click", u"MCLK");
    LabSpeed = make<QLabel>(WFrm, u"Speed:", u"SPEED");
    LabSpeed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TxtSpeed = make<QLineEdit>(WFrm, nullptr, u"#SPEED");
    LimLab = make<QLabel>(WFrm, u"Limits", u"LIM");
    ChkLin = make<QCheckBox>(WFrm, u"Active &tracks", u"ATRK");
    TxtLin = make<QLineEdit>(WFrm, nullptr, u"#ATRK");
    ChkLen = make<QCheckBox>(WFrm, u"Total &length", u"TLEN");
    TxtLen = make<QLineEdit>(WFrm, nullptr, u"#TLEN");
    ChkAvg = make<QCheckBox>(WFrm, u"&Processor load", u"PROC");
    TxtAvg = make<QLineEdit>(WFrm, nullptr, u"#PROC");
    CmdTst = make<QPushButton>(WFrm, u"&Test", u"TEST");
}

void CfgFrm::measureCaptions() {
    const QFont& f = cfgFont();
    auto widest = [&f](std::initializer_list<QWidget*> controls) {
        // Each group's widest caption in the dialog font becomes one column width for the layout.
        return GetMaxCaptionWidth(std::span<QWidget* const>(controls.begin(), controls.size()), f);
    };
    CfgCaptions c;
    c.toolButtons = widest({CmdStockList, CmdTestFull, CmdTestWindow});
    c.headerButtons = widest({CmdAbout, CmdHlp, CmdOk});
    c.testButton = widest({CmdTst});
    c.browseButton = widest({CmdBrw[0]});
    c.clearButton = widest({CmdClear});
    c.cacheOptions = widest({OptCache[0], OptCache[1], OptCache[2], OptCache[3], ChkBackup});
    c.drawMethods = widest({OptAlg[0], OptAlg[1], OptAlg[2], OptAlg[3], OptAlg[4], ChkAct});
    c.displayLabels = widest({ModeLabel[0], ModeLabel[1], ModeLabel[2]});
    // Only one mode combo is measured, because the result depends on the sample captions, not on
    // its items.
    c.modeItems = modeComboWidth(ModeCombo[1]);
    c.sequenceStop =
        widest({OptSeq[0], OptSeq[1], OptSeq[2], OptSeq[3], ChkSkipErr, ChkStopKey, ChkStopMove, ChkStopClick});
    c.limitChecks = widest({ChkLin, ChkLen, ChkAvg});
    c.speedLabel = widest({LabSpeed});
    c.limitsLabel = widest({LimLab});
    metrics_.borderWidth = 0;  // placement sizes are client sizes; the menu bar lies inside them
    // Must be set, and measureRows must run, before MeasureCfgCaptions reads metrics_.
    metrics_.borderHeight = MenuRowHeight(font());
    measureRows(f);
    widths_ = MeasureCfgCaptions(c, metrics_);
}

// The toolkit's controls are taller than a line of text and their marks wider than the twips
// figures allow: the rows take what the style asks for, so that no mark touches the next or a
// frame's line.
void CfgFrm::measureRows(const QFont& font) {
    const QFontMetricsF text(font);
    int32_t row = 0;
    int32_t mark = 0;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             OptCache[0], OptCache[1], OptCache[2],  OptCache[3], ChkBackup, OptAlg[0], OptAlg[1], OptAlg[2],
             OptAlg[3],   OptAlg[4],   ChkAct,       OptSeq[0],   OptSeq[1], OptSeq[2], OptSeq[3], ChkSkipErr,
             ChkStopKey,  ChkStopMove, ChkStopClick, ChkLin,      ChkLen,    ChkAvg}) {
        // The row height is the tallest size hint. The mark room is the widest hint minus its
        // caption text. For example, a 90-pixel hint with a 70-pixel caption needs 20.
        const QSize wanted = b->sizeHint();
        const std::u16string caption = controlCaption(b).value_or(std::u16string());
        const double captionWidth = text.horizontalAdvance(toQString(caption));
        row = std::max(row, wanted.height());
        mark = std::max(mark, wanted.width() - static_cast<int32_t>(captionWidth));
    }
    metrics_.optionRow = row;
    metrics_.markRoom = mark;
    // A combo box keeps its own height when it is placed: the one its style asks for.
    int32_t combo = 0;
    for (QComboBox* c : {CmbFil[0], CmbFil[1], ModeCombo[0], ModeCombo[1], ModeCombo[2]})
        combo = std::max(combo, c->sizeHint().height());
    // All five combos take the tallest hint so rows of combos line up; widths are kept.
    for (QComboBox* c : {CmbFil[0], CmbFil[1], ModeCombo[0], ModeCombo[1], ModeCombo[2]}) c->resize(c->width(), combo);
    metrics_.comboHeight = combo;
    const QRect captioned = groupContents(FrmCache);
    const QRect plain = groupContents(FramDX);
    // One pixel below the reported contents top keeps marks off the frame's line.
    metrics_.captionedTop = captioned.top() + 1;
    metrics_.plainTop = plain.top() + 1;
    // Takes the larger of the left and right insets plus one. For example, left 3 in a 100-wide
    // frame whose contents end at 96 gives max(3, 3) + 1 = 4.
    metrics_.frameEdge = std::max(plain.left(), FramDX->width() - plain.right() - 1) + 1;
}

CfgLayout CfgFrm::currentLayout() const {
    CfgHeader header;
    for (size_t i = 0; i < 2; ++i) {
        header.pictureWidth[i] = cfgState().PictureWidths[i];
        // Picture widths come from cfgState, but heights from the labels as they stand.
        header.pictureHeight[i] = Pic[i]->height();
    }
    const QSize title = LabN->sizeHint();
    header.titleWidth = title.width();
    header.titleHeight = title.height();
    header.helpHidden = cfgState().HelpHidden != 0;
    // The height passed includes the status bar, so LayoutCfg is given the client and bar
    // together.
    return LayoutCfg(widths_, metrics_, header, Client->width(), Client->height() + metrics_.statusBarHeight);
}

void CfgFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void CfgFrm::Form_Resize() {
    // Skipped while minimized or before measureCaptions has filled widths_.
    if (isMinimized() || widths_.MinDialogWidth == 0) return;
    // Activating the layout first gives Client its current size before currentLayout reads it.
    if (layout() != nullptr) layout()->activate();
    const CfgLayout l = currentLayout();
    place(Shape1, l.shape1);
    for (size_t i = 0; i < 2; ++i) {
        Pic[i]->adjustSize();
        place(Pic[i], l.pic[i]);
    }
    LabN->adjustSize();
    place(LabN, l.title);
    place(CmdAbout, l.cmdAbout);
    place(CmdHlp, l.cmdHelp);
    place(CmdOk, l.cmdOk);

    place(Tab1Pane, l.tab1);
    const int barHeight = Tab1->sizeHint().height();
    // The bar takes its hint height at the top. The body starts one pixel higher so the bar's edge
    // meets the frame's line, and its height is clamped at zero.
    Tab1->setGeometry(0, 0, l.tab1.w, barHeight);
    if (auto* body = Tab1Pane->findChild<QFrame*>(QStringLiteral("Tab1Body")))
        body->setGeometry(0, barHeight - 1, l.tab1.w, std::max(0, l.tab1.h - barHeight + 1));
    // All three pages share one rectangle and are stacked there.
    for (QWidget* page : {FFrm, WFrm, SFrm}) {
        place(page, l.pageFrame);
        page->raise();
    }

    for (size_t i = 0; i < 2; ++i) {
        LabF[i]->adjustSize();
        place(LabF[i], l.labF[i]);
        place(CmbFil[i], l.cmbFil[i]);
        place(CmdBrw[i], l.cmdBrw[i]);
    }
    place(ChkBackup, l.chkBackup);
    place(CmdStockList, l.cmdStockList);
    // Runs only on the first placement, because the button stays shown afterwards.
    if (CmdStockList->isHidden()) {
        CmdStockList->show();
        MakeMnemonicsUnique(this);
    }
    place(CmdTestWindow, l.cmdTestWindow);
    place(CmdTestFull, l.cmdTestFull);
    place(FrmCache, l.frmCache);
    for (size_t i = 0; i < 4; ++i) place(OptCache[i], l.optCache[i]);
    place(CmdClear, l.cmdClear);

    place(FrmDraw, l.frmDraw);
    for (size_t i = 0; i < 5; ++i) place(OptAlg[i], l.optAlg[i]);
    place(FramDX, l.framDX);
    place(ChkAct, l.chkAct);
    for (size_t i = 0; i < 3; ++i) {
        place(ModeLabel[i], l.modeLabel[i]);
        place(ModeCombo[i], l.modeCombo[i]);
    }
    place(FrmSeq, l.frmSeq);
    for (size_t i = 0; i < 4; ++i) place(OptSeq[i], l.optSeq[i]);
    place(ChkSkipErr, l.chkSkipErr);
    place(FrmStp, l.frmStp);
    place(ChkStopKey, l.chkStopKey);
    place(ChkStopMove, l.chkStopMove);
    place(ChkStopClick, l.chkStopClick);
    place(LabSpeed, l.labSpeed);
    place(TxtSpeed, l.txtSpeed);
    place(LimLab, l.limLab);
    place(ChkLin, l.chkLin);
    place(TxtLin, l.txtLin);
    place(ChkLen, l.chkLen);
    place(TxtLen, l.txtLen);
    place(ChkAvg, l.chkAvg);
    place(TxtAvg, l.txtAvg);
    place(CmdTst, l.cmdTst);
    // Moves each file name's cursor to its end, so the end of a long path is what shows.
    for (QComboBox* c : CmbFil) c->lineEdit()->setCursorPosition(c->lineEdit()->text().size());
}

void CfgFrm::closeEvent(QCloseEvent* event) {
    // A text window with unsaved edits is asked first; one its user keeps open keeps the
    // dialog, as O.K. does, so that the program does not end under it.
    for (TextFrm* text : std::vector<TextFrm*>(openTextWindows())) {
        if (!text->close()) {
            event->ignore();
            return;
        }
    }
    // The dialog leaves its slot, storing its placement; when it was the last window the
    // pending deferred action runs (normally the end of the program), whoever closed it.
    const bool heldSlot = programState().WindowTable[kSettingsSlot].window == this;
    if (heldSlot) CloseForm(kSettingsSlot);
    event->accept();
    if (heldSlot) {
        int16_t ignored = 0;
        // UnloadWindow takes its code by reference, and the value left in it is not used.
        UnloadWindow(ignored, 0);
    }
}

void CfgFrm::DrawMenuBar() {
    const LvWindowOps* ops = windowOps().table();
    // The widget pointer is passed through the window-ops table as an opaque LvWindow.
    ops->drawMenuBar(ops->context, reinterpret_cast<LvWindow>(static_cast<QWidget*>(this)));
}

void ShowCfg() {
    auto* cfg = new CfgFrm;
    cfg->Form_Load();
    // Shown only if Form_Load left this dialog in the settings slot.
    if (programState().WindowTable[kSettingsSlot].window == cfg) cfg->show();
}

namespace {

// Returns null when the slot is empty or holds a widget of another type.
CfgFrm* openDialog() { return dynamic_cast<CfgFrm*>(programState().WindowTable[kSettingsSlot].window); }

// The option and help menus' marks in the program's menus, and the open dialog's menu bar.
class CfgMenuView : public OptionMenuView {
public:
    void checkItem(LvHandle menu, int32_t identifier, bool on) override { windowOps().checkItem(menu, identifier, on); }
    void drawMenuBar() override {
        // With no dialog open, the redraw request does nothing.
        if (CfgFrm* cfg = openDialog()) cfg->DrawMenuBar();
    }
};

}  // namespace

void WireSettingsDialog() {
    upperCalls().scriptLink = [](int entry) {
        const SceneScript& s = scriptReader().S;
        // Links are numbered from 1. An entry of 0, one past LinkCount or one past kMaxHelpLinks
        // yields an empty string.
        if (entry < 1 || entry > std::min(s.LinkCount, kMaxHelpLinks)) return std::string();
        return plat::utf16ToUtf8(s.Links[static_cast<size_t>(entry)].Url);
    };
    std::unique_ptr<OptionMenuView>& menus = program().ui->optionMenus;
    // program().ui owns the view, and SetOptionMenuView gets a raw pointer that stays valid while
    // that unique_ptr holds it.
    menus = std::make_unique<CfgMenuView>();
    SetOptionMenuView(menus.get());
}

}  // namespace yov
