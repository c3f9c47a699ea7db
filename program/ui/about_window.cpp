/*
 * Runs the About window. The constructor builds and styles the controls and calls Form_Load, which
 * fills in the title, pictures, labels and credits, opens the form in slot 31 and lays it out. The
 * credits come from CurrentCreditsSources and are built once into pieces that appendCredits writes
 * into the read-only pane. Each resize asks LayOutAbout for places and moves the controls only
 * when those changed. Mouse events over the pane map a point to a credits position and then to an
 * author link, whose mail or home page opens on a click.
 */
#include "program/ui/about_window.h"
#include "program/core/windows/context_help.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>

#include "lumvatek/event_codes.h"
#include "platform/codepage.h"
#include "program/core/windows/window_placement.h"
#include "program/core/state/program_state.h"
#include "program/core/state/program_resources.h"
#include "program/core/startup/service_window.h"
#include "program/core/state/upper_calls.h"
#include "program/core/params/descriptions.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/localize.h"
#include "program/core/texts/qt_text.h"
#include "program/core/windows/key_command.h"
#include "program/core/windows/form_icons.h"
#include "program/core/windows/form_members.h"
#include "program/core/windows/mnemonics.h"
#include "program/core/windows/modal.h"
#include "program/core/windows/shell_open.h"
#include "program/scene/script_reader.h"
#include "program/stock/window_support.h"
#include "program/ui/readable_colour.h"

namespace yov {

namespace {

// The window's slot in the shared forms, also used as its help id; OpenForm and CloseForm both
// take it.
constexpr uint8_t kAboutSlot = 31;
// These serve as both the starting size and the minimum size.
constexpr int32_t kMinWidth = 450, kMinHeight = 300;
// The tile repeated along the ground strip; if its resource path is empty, no tile loads.
constexpr const char* kRailFile = "about_rail.gif";
// The key code of Esc with no modifier, as FCmd receives it.
constexpr int32_t kEscape = 27;

// Ours to write: the people behind this build of the program.
constexpr const char16_t* kOwnCreditLines =
    u"The Yov developers: program, engine and documentation\r\n"
    u"Scene and stock testing: the Yov test team\r\n"
    u"Vehicle drawings of the demo: the Yov artists\r\n"
    u"Fonts: the DejaVu fonts project\r\n"
    u"Toolkit: Qt; compression: zlib\r\n"
    u"Thanks to everybody who sent scenes, stock and reports\r\n";
constexpr const char16_t* kNotice = u"Free software: a railway scene for your screen.";
constexpr const char16_t* kMakersMail = u"yov@example.org";

// Turns a label's text into UTF-8 for OpenWebLink.
std::string utf8(const QString& s) { return s.toStdString(); }

QFont dejaVu(const char* family, double points, bool bold = false, bool underline = false) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

// Each label is sized to its text so that Form_Resize passes its real width and height to the
// layout.
void fitToText(QLabel& label) { label.resize(label.sizeHint()); }
// A box with no picture gets a zero size, so the layout gives it no room.
void fitToPicture(QLabel& box) {
    const QPixmap p = box.pixmap();
    box.resize(p.isNull() ? QSize(0, 0) : p.size());
}

// The pointer of the mail label: an envelope.
QCursor envelopeCursor() {
    QPixmap pm(24, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 21, 15);
    p.drawLine(1, 1, 11, 10);
    p.drawLine(22, 1, 11, 10);
    p.end();
    // The hot spot is the envelope's top-left corner, one pixel in.
    return QCursor(pm, 1, 1);
}

void place(QWidget& w, const AboutRect& r) { w.setGeometry(r.x, r.y, r.w, r.h); }

}  // namespace

CreditsSources CurrentCreditsSources() {
    CreditsSources src;
    ProgramState& st = programState();
    const RunSettings& run = scriptReader().S.Run;
    src.info = run.InfoText;
    src.scriptFlags = run.Suppress;
    src.ownCreditsTitle = GetText(u"PAU", u"Program testing, help and documentation", 1) + u":";
    src.ownCreditsLines = kOwnCreditLines;
    src.translatorsTitle = GetText(u"LTR", u"Language translations", 1) + u":";
    // Counts are clamped to each array's upper bound, so a count larger than the table never reads
    // past it; entries start at index 1.
    const int32_t languages = std::min(st.Shared.LanguageCount, st.Arrays.Languages.upperBound());
    for (int32_t i = 1; i <= languages; ++i) {
        const LanguageEntry& lang = st.Arrays.Languages[i];
        // Languages with no translator text are left out of the list.
        if (lang.LangTR.empty()) continue;
        src.translatorLines.push_back(PickLangText(lang.Names, lang.Code) + u": " + ExpandTextFields(lang.LangTR));
    }
    src.authorCount = std::min(st.Shared.AuthorCount, st.Arrays.Authors.upperBound());
    // With a negative count the pointer stays null; otherwise it points at the start of the
    // program's own authors array.
    src.authors = src.authorCount >= 0 ? st.Arrays.Authors.begin() : nullptr;
    const int32_t entries = std::min(st.Shared.StockCount, st.Arrays.Stock.upperBound());
    // One author number per stock entry in stock order, so entry i sits at index i−1.
    for (int32_t i = 1; i <= entries; ++i) src.entryAuthors.push_back(st.Arrays.Stock[i].Author);
    return src;
}

AboutWindow::AboutWindow()
    : Shape1(this), Pic1(this), Pic2(this), Label1(this), Pic3(this), Command1(this), Line1(this), Txt(this) {
    // The window is a local in ShowAboutWindow, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setControlTag(this, u"ROLV");
    setProperty(kHelpIdProperty, kAboutSlot);  // F1: the help page's part about it
    Shape1.setAutoFillBackground(true);
    QPalette band = Shape1.palette();
    band.setColor(QPalette::Window, QColor(0, 48, 112));
    Shape1.setPalette(band);
    // The band goes behind every other child so that the title and pictures draw over it.
    Shape1.lower();
    setControlTag(&Label1, u"#ROLV");
    Label1.setFont(dejaVu("DejaVu Sans", 13.5, true));
    QPalette yellow = Label1.palette();
    yellow.setColor(QPalette::WindowText, QColor(255, 255, 0));
    Label1.setPalette(yellow);
    for (size_t i = 0; i < Lab.size(); ++i) Lab[i] = new QLabel(this);
    Lab[0]->setFont(dejaVu("DejaVu Serif", 9.75));
    Lab[1]->setFont(dejaVu("DejaVu Serif", 9.75));
    Lab[3]->setFont(dejaVu("DejaVu Serif", 8.25, false, true));
    // followPalette needs the four labels to exist already; it runs again on each palette change.
    followPalette();
    Lab[2]->setCursor(envelopeCursor());
    Lab[3]->setCursor(Qt::PointingHandCursor);
    // The filter turns a mouse release on any label into Lab_Click, where only labels 2 and 3 act.
    for (QLabel* l : Lab) l->installEventFilter(this);
    Command1.setText(QStringLiteral("O.K."));
    setControlTag(&Command1, u"OK");
    Command1.setDefault(true);
    // O.K. only closes the window; closeEvent then frees the slot.
    QObject::connect(&Command1, &QPushButton::clicked, this, [this] { close(); });
    Line1.setFrameShape(QFrame::HLine);
    Line1.setFrameShadow(QFrame::Sunken);
    Txt.setReadOnly(true);
    Txt.setFrameShape(QFrame::NoFrame);
    QPalette tip = Txt.palette();
    // The pane takes the theme's tooltip colours.
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    Txt.setPalette(tip);
    // Tracking makes the viewport report moves with no button held, which the link cursor relies
    // on.
    Txt.viewport()->setMouseTracking(true);
    Txt.viewport()->installEventFilter(this);
    // The window's events from the engine (a wheel over it) come to its command entry.
    SetFormMembers(this, FormMembers{[this](int16_t& code, int32_t& arg1, int32_t&, int32_t&, int32_t&) {
                                         // The code is read as unsigned 16 bits, so codes from
                                         // 32768 to 65535 reach FCmd as positive values.
                                         return FCmd(static_cast<uint16_t>(code), arg1);
                                     },
                                     {}});
    // Loading runs in the constructor, so the window is filled before ShowModal shows it.
    Form_Load();
}

bool AboutWindow::FCmd(int32_t code, int32_t arg1) {
    switch (code) {
    // A wheel the pane did not take (it cannot scroll further, or the pointer is over the
    // labels): nothing here scrolls.
    case lv_event::kSubWheel: return true;
    // The window stores nothing: Esc leaves it as its O.K. does.
    case kEscape: close(); return true;
    // Any other code goes to the shared form handler, and its result is returned.
    default: return HandleFormCmd(code, this, arg1);
    }
}

void AboutWindow::Form_Load() {
    Label1.setText(toQString(kProgramTitle));
    fitToText(Label1);
    // From here on a step that fails is passed over: the window always opens.
    LoadPictureBox(&Pic1, 2);
    LoadPictureBox(&Pic2, 3);
    fitToPicture(Pic1);
    fitToPicture(Pic2);
    // The picture widths are kept after sizing, and Form_Resize reads them from here.
    LeftPicWidth = Pic1.width();
    RightPicWidth = Pic2.width();
    const std::string rail = programResourcePath(kRailFile);
    // If no tile loads, railTile_ stays null: the layout then uses 7 pixels for the ground, and
    // fillGround draws nothing.
    if (!rail.empty()) railTile_.load(QString::fromStdString(rail));
    LocalizeForm(this);
    Lab[0]->setText(toQString(GetVersionText()));
    Lab[1]->setText(toQString(kNotice));
    Lab[2]->setText(toQString(kMakersMail));
    Lab[3]->setText(toQString(kProgramHomePage));
    // The labels are sized only after they get their texts, since the layout needs their final
    // sizes.
    for (QLabel* l : Lab) fitToText(*l);
    Command1.resize(Command1.sizeHint());
    OpenForm(kAboutSlot, this, kMinWidth, kMinHeight, kMinWidth, kMinHeight, {});
    setMinimumSize(kMinWidth, kMinHeight);

    sources_ = CurrentCreditsSources();
    const QFontMetrics metrics(font());
    // The metrics are copied into the closure, so text is measured with the window font as it is
    // at this moment.
    sources_.textWidth = [metrics](std::u16string_view t) {
        return static_cast<int32_t>(metrics.horizontalAdvance(toQString(t)));
    };
    credits_ = BuildCredits(sources_);
    appendCredits();
    // Called directly so that the controls are placed before the window is first shown.
    Form_Resize();
    MakeMnemonicsUnique(this);
}

void AboutWindow::appendCredits() {
    Txt.clear();
    QTextCursor c(Txt.document());
    c.movePosition(QTextCursor::Start);
    for (const CreditsPiece& piece : credits_.pieces) {
        // The alignment and tab stops apply to the block the cursor is in, so a piece that does
        // not start a new block restyles the block it continues.
        QTextBlockFormat block = c.blockFormat();
        block.setAlignment(piece.align == CreditsAlign::Right    ? Qt::AlignRight
                           : piece.align == CreditsAlign::Centre ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft);
        QList<QTextOption::Tab> tabs;
        for (int32_t x : piece.tabStops) tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
        block.setTabPositions(tabs);
        c.setBlockFormat(block);
        QTextCharFormat chars;
        // Only the point size is set; each piece's other character attributes start from the
        // defaults.
        chars.setFontPointSize(piece.pointSize);
        c.setCharFormat(chars);
        // A CR LF is one paragraph break in the pane; CreditsPositionAt counts it as two.
        std::u16string text = piece.text;
        std::erase(text, u'\r');
        c.insertText(toQString(text));
    }
    // Every line wraps at the pane's edge. The authors' list asks for a right margin of its
    // own (Credits::WrapWidth, 1280 pixels), which ran the info text and the credits past the
    // window at any size: the list's columns stand at its tab stops either way.
    Txt.setLineWrapMode(QTextEdit::WidgetWidth);
    Txt.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The pane opens scrolled to its top.
    Txt.moveCursor(QTextCursor::Start);
}

int32_t AboutWindow::CreditsPositionAt(QPoint panePoint) const {
    const QTextCursor c = Txt.cursorForPosition(panePoint);
    // Adding the block number puts back one character for each CR that was removed. For example,
    // pane position 10 in the third block (number 2) gives credits position 12.
    return c.position() + c.block().blockNumber();
}

void AboutWindow::fillGround() {
    // With no tile or a zero width, the strip keeps whatever picture it already had.
    if (railTile_.isNull() || width() <= 0) return;
    QPixmap strip(width(), railTile_.height());
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    // Tiles repeat from left to right, and the last one is clipped: a 500-pixel window with a
    // 64-pixel tile takes 8 copies.
    for (int x = 0; x < width(); x += railTile_.width()) p.drawPixmap(x, 0, railTile_);
    p.end();
    Pic3.setPixmap(strip);
}

void AboutWindow::Form_Resize() {
    AboutMeasures m;
    m.width = width();
    m.height = height();
    m.minimised = isMinimized();
    // Bit 0 of the script's Suppress flags sets noRail.
    m.noRail = (sources_.scriptFlags & 1) != 0;
    m.titleWidth = Label1.width();
    m.titleHeight = Label1.height();
    for (size_t i = 0; i < Lab.size(); ++i) {
        m.labelWidths[i] = Lab[i]->width();
        m.labelHeights[i] = Lab[i]->height();
    }
    m.buttonWidth = Command1.width();
    m.buttonHeight = Command1.height();
    m.leftPictureWidth = LeftPicWidth;
    m.leftPictureHeight = Pic1.height();
    m.rightPictureWidth = RightPicWidth;
    m.rightPictureHeight = Pic2.height();
    m.railTileHeight = railTile_.isNull() ? 7 : railTile_.height();
    // One control row: 315 twips.
    m.rowHeight = 315 / std::max(programState().machine.TwipsPerPixelY, 1);
    places_ = LayOutAbout(m);
    // When the layout reports no change, no control is moved.
    if (!places_.changed) return;
    place(Shape1, places_.band);
    Pic3.setVisible(places_.groundShown);
    if (places_.groundShown) {
        place(Pic3, places_.ground);
        // The strip is refilled at each placement because its width follows the window.
        fillGround();
    }
    place(Pic1, places_.leftPicture);
    place(Pic2, places_.rightPicture);
    place(Label1, places_.title);
    for (size_t i = 0; i < Lab.size(); ++i) place(*Lab[i], places_.labels[i]);
    place(Command1, places_.button);
    // The separator is 2 pixels tall and starts one pixel above lineY; a reversed span gives it
    // zero width.
    Line1.setGeometry(places_.lineX1, places_.lineY - 1, std::max(places_.lineX2 - places_.lineX1, 0), 2);
    place(Txt, places_.credits);
}

void AboutWindow::FindItem(QPoint panePoint) {
    // This calls the free yov::FindItem. HoverLine and HoverKind keep the last hit for the mouse
    // handlers.
    const LinkHit hit = yov::FindItem(credits_, sources_, CreditsPositionAt(panePoint));
    HoverLine = hit.line;
    HoverKind = hit.kind;
}

void AboutWindow::Txt_MouseMove(QPoint panePoint) {
    FindItem(panePoint);
    // The cursor changes only when the link kind under the pointer changes, not on every move.
    if (HoverKind == ShownKind) return;
    ShownKind = HoverKind;
    switch (ShownKind) {
    case CreditLink::None: Txt.viewport()->setCursor(Qt::ArrowCursor); break;
    // The link cursors are taken from the labels, so the pane matches them: the envelope for mail,
    // the hand for a home page.
    case CreditLink::Mail: Txt.viewport()->setCursor(Lab[2]->cursor()); break;
    case CreditLink::HomePage: Txt.viewport()->setCursor(Lab[3]->cursor()); break;
    }
}

void AboutWindow::Txt_MouseDown(QPoint panePoint) {
    FindItem(panePoint);
    if (HoverKind == CreditLink::None) return;
    // HoverLine indexes the credits lines, and that line's author number indexes the authors array
    // taken from the sources.
    const int32_t author = credits_.lines[static_cast<size_t>(HoverLine)].author;
    const AuthorEntry& a = sources_.authors[author];
    // Mail links get a mailto: prefix; home pages open as stored.
    if (HoverKind == CreditLink::Mail)
        OpenWebLink("mailto:" + plat::utf16ToUtf8(a.Mail));
    else
        OpenWebLink(plat::utf16ToUtf8(a.HomePage));
}

void AboutWindow::Lab_Click(int index) {
    // Only the mail and home-page labels act, and their shown text is the link.
    if (index == 2) OpenWebLink("mailto:" + utf8(Lab[2]->text()));
    if (index == 3) OpenWebLink(utf8(Lab[3]->text()));
}

// The labels are children, deleted after the members (the text box among them): their events
// while they go must not reach a window that is half gone.
AboutWindow::~AboutWindow() {
    // Clearing the form members first stops engine events from reaching FCmd.
    SetFormMembers(this, {});
    for (QLabel* l : Lab) l->removeEventFilter(this);
    Txt.viewport()->removeEventFilter(this);
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Txt.viewport()) {
        if (event->type() == QEvent::MouseMove)
            Txt_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonPress)
            Txt_MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Pane events always go on to the text box, so it still selects and scrolls.
        return false;
    }
    // A label counts as clicked when the button is released over it.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (size_t i = 0; i < Lab.size(); ++i)
            if (watched == Lab[i]) Lab_Click(static_cast<int>(i));
    }
    return QWidget::eventFilter(watched, event);
}

// The mail and web links stand on the window's own background in the theme's link colour, made
// darker or lighter where the theme leaves it hard to read there (Qt's default link blue on a
// dark grey: 3.5 to 1).
void AboutWindow::followPalette() {
    const QColor link = ReadableOn(palette().color(QPalette::Link), palette().color(QPalette::Window));
    for (QLabel* l : {Lab[2], Lab[3]}) {
        // A label not yet made is skipped, since Lab starts out as null pointers.
        if (l == nullptr) continue;
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, link);
        l->setPalette(p);
    }
}

void AboutWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A theme change recomputes the link colour against the new background.
    if (event->type() == QEvent::PaletteChange) followPalette();
}

void AboutWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each resize runs the layout again.
    Form_Resize();
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
    const int32_t code = keyCommandOf(*event);
    // A zero code, or a code FCmd returns false for, goes on to QWidget.
    if (code != 0 && FCmd(code, 0)) return;
    QWidget::keyPressEvent(event);
}

void AboutWindow::closeEvent(QCloseEvent* event) {
    // Slot 31 is freed on every close, whether by Esc or by O.K.
    CloseForm(kAboutSlot, {});
    QWidget::closeEvent(event);
}

void ShowAboutWindow() {
    // The window lives only for the modal run.
    AboutWindow window;
    ShowModal(&window);
}

// ShowAboutWindow is reached through the upper calls' showAbout hook.
void WireAbout() { upperCalls().showAbout = ShowAboutWindow; }

}  // namespace yov
