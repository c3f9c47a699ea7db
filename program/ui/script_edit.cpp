#include "program/ui/script_edit.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <cmath>

#include <QApplication>
#include <QPalette>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "program/core/texts/lang_texts.h"
#include "program/core/texts/qt_text.h"
#include "program/core/windows/input_box.h"
#include "program/scene/script_keyword_kinds.h"
#include "program/scene/script_lexer.h"
#include "program/ui/readable_colour.h"
#include "program/ui/ui_part.h"

namespace yov {

namespace {

// Our meanings of the editor's dispatch ids.
namespace dispid {
constexpr int32_t kTabWidth = 21;        // characters
constexpr int32_t kLeftMargin = 89;      // pixels before the text
constexpr int32_t kCaretWidth = 88;      // pixels
constexpr int32_t kBraceMatching = 14;   // show matching brackets
constexpr int32_t kFontSize = 29;        // points, 0: the default 10
constexpr int32_t kLineNumbers = 3;      // a margin of line numbers
constexpr int32_t kAutoIndent = 5;       // a new line takes the indent of the last
constexpr int32_t kShowBlanks = 6;       // blanks and tabs shown
constexpr int32_t kWrapLines = 1;        // long lines wrap at the window's edge
constexpr int32_t kCurrentLine = 2;      // the caret's line highlighted
constexpr int32_t kIndentGuides = 78;    // indentation guides
constexpr int32_t kShowLineEnds = 10;    // line ends shown
constexpr int32_t kIndentWithTabs = 12;  // indents made of tabs
constexpr int32_t kBackspaceUnindents = 87;
constexpr int32_t kTabIndents = 75;  // Tab in the indent indents the line
}  // namespace dispid

constexpr int32_t kDefaultPoints = 10;

QFont editorFont(int points) {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSize(points);
    return f;
}

int utf8Bytes(char16_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The script's colours, each in a light and a dark shade: the dark one for a light paper,
// the light one for a dark paper (a dark desktop theme gives the editor a dark one).
struct StyleShades {
    QColor onLight, onDark;
};

StyleShades shadesOf(ScriptStyle style) {
    switch (style) {
    case ScriptStyle::Comment: return {QColor(0, 128, 0), QColor(120, 200, 120)};
    case ScriptStyle::Keyword: return {QColor(0, 0, 192), QColor(130, 170, 255)};
    case ScriptStyle::BlockBegin:
    case ScriptStyle::BlockEnd: return {QColor(128, 0, 128), QColor(220, 150, 240)};
    case ScriptStyle::Dollar: return {QColor(192, 0, 0), QColor(255, 130, 120)};
    case ScriptStyle::Word: return {QColor(0, 96, 160), QColor(110, 195, 245)};
    case ScriptStyle::String: return {QColor(150, 90, 0), QColor(235, 185, 95)};
    case ScriptStyle::Macro: return {QColor(0, 118, 118), QColor(90, 210, 210)};
    case ScriptStyle::Conditional: return {QColor(176, 0, 96), QColor(245, 120, 180)};
    case ScriptStyle::Default: break;
    }
    return {QColor(0, 0, 0), QColor(238, 238, 236)};
}

}  // namespace

QColor ScriptStyleColour(int style, const QColor& paper) {
    const StyleShades shades = shadesOf(static_cast<ScriptStyle>(style));
    // A paper of neither kind (a mid grey) still gets a readable text: the shade goes toward
    // black or white until it stands out from it as body text must.
    return ReadableOn(IsDarkPaper(paper) ? shades.onDark : shades.onLight, paper);
}

bool LooksLikeScript(std::u16string_view text) {
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find_first_of(u"\r\n", from);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = text.substr(from, end - from);
        while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
        if (!line.empty() && line.front() == u'$') {
            const size_t word = line.find_first_of(u" \t", 1);
            if (KindOfScriptKeyword(line.substr(1, word == std::u16string_view::npos ? line.npos : word - 1)) !=
                ScriptKeywordKind::None)
                return true;
        }
        from = end + 1;
    }
    return false;
}

std::u16string WithLineEnds(std::u16string_view text, std::u16string_view eol) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += eol;
        } else {
            out += text[i];
        }
    }
    return out;
}

ScriptEditGlobal& scriptEditGlobal() { return *program().ui->scriptEdit; }

TimetableLexer::TimetableLexer(QObject* parent) : QsciLexerCustom(parent) {}

const char* TimetableLexer::language() const { return "RolvaneTimetable"; }

QString TimetableLexer::description(int style) const {
    static const char* const kNames[kScriptStyleCount] = {"Default",   "Comment",         "Keyword", "Block begin",
                                                          "Block end", "Unknown keyword", "Word",    "String",
                                                          "Macro",     "Conditional"};
    return style >= 0 && style < kScriptStyleCount ? QString::fromLatin1(kNames[style]) : QString();
}

QColor TimetableLexer::defaultColor(int style) const { return ScriptStyleColour(style, defaultPaper(style)); }

QColor TimetableLexer::defaultPaper(int /*style*/) const {
    const QsciScintilla* ed = editor();
    return (ed != nullptr ? ed->palette() : QApplication::palette()).color(QPalette::Base);
}

void TimetableLexer::followPaper() {
    const QColor paper = defaultPaper(0);
    setDefaultPaper(paper);
    setDefaultColor(ScriptStyleColour(0, paper));
    for (int style = 0; style < kScriptStyleCount; ++style) {
        setPaper(paper, style);
        setColor(ScriptStyleColour(style, paper), style);
    }
}

QFont TimetableLexer::defaultFont(int style) const {
    QFont f = editorFont(kDefaultPoints);
    const auto s = static_cast<ScriptStyle>(style);
    if (s == ScriptStyle::Keyword || s == ScriptStyle::BlockBegin || s == ScriptStyle::BlockEnd) f.setBold(true);
    if (s == ScriptStyle::Comment) f.setItalic(true);
    return f;
}

void TimetableLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (ed == nullptr) return;
    // Whole lines, from the start of the line holding `start`; a line continues the one
    // before when that one ends in "\".
    int line = 0, index = 0;
    ed->lineIndexFromPosition(start, &line, &index);
    const int last = std::max(line, ed->lines() - 1);
    int lastLine = 0, lastIndex = 0;
    ed->lineIndexFromPosition(end, &lastLine, &lastIndex);
    lastLine = std::min(lastLine, last);
    bool continued = line > 0 && ContinuesOnNextLine(ed->text(line - 1).toStdU16String());
    startStyling(static_cast<int>(ed->positionFromLineIndex(line, 0)));
    for (int l = line; l <= lastLine; ++l) {
        const std::u16string body = ed->text(l).toStdU16String();
        size_t eol = body.size();
        while (eol > 0 && (body[eol - 1] == u'\n' || body[eol - 1] == u'\r')) --eol;
        const std::vector<ScriptStyle> styles = StyleScriptLine(std::u16string_view(body).substr(0, eol), continued);
        // Styles go by bytes of the editor's UTF-8 text.
        for (size_t i = 0; i < body.size(); ++i) {
            const int style = static_cast<int>(i < styles.size() ? styles[i] : ScriptStyle::Default);
            if (QChar::isHighSurrogate(body[i]) && i + 1 < body.size() && QChar::isLowSurrogate(body[i + 1])) {
                setStyling(4, style);
                ++i;
            } else {
                setStyling(utf8Bytes(body[i]), style);
            }
        }
        continued = ContinuesOnNextLine(std::u16string_view(body).substr(0, eol));
    }
}

ScriptEdit::ScriptEdit(QWidget* parent) : QsciScintilla(parent) {
    setUtf8(true);
    setFont(editorFont(kDefaultPoints));
    setMarginWidth(1, 0);
    // The horizontal scroll bar follows the longest line shown, not a fixed 2000 pixels.
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setEolMode(EolWindows);
    applyHotKeys(scriptEditGlobal().hotKeys);
    followPalette();
    QObject::connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
                     [this](int position, int modification, const char*, int, int linesAdded, int, int, int, int, int) {
                         textEdited(position, modification, linesAdded);
                     });
}

// The lexer is chosen once a line of a script stands in the text; the lines a change
// touched are all that can have become one.
void ScriptEdit::textEdited(int position, int modification, int linesAdded) {
    if ((modification & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) == 0 || usesTimetableLexer()) return;
    int first = 0, index = 0;
    lineIndexFromPosition(position, &first, &index);
    for (int l = first; l <= first + std::max(linesAdded, 0) && l < lines(); ++l) {
        if (LooksLikeScript(text(l).toStdU16String())) {
            // Not from inside Scintilla's notification: the lexer restyles the whole text.
            QMetaObject::invokeMethod(
                this, [this] { UseTimetableLexer(); }, Qt::QueuedConnection);
            return;
        }
    }
}

void ScriptEdit::setIntProperty(int32_t id, int32_t value) {
    switch (id) {
    case dispid::kTabWidth: setTabWidth(std::max(value, 1)); break;
    case dispid::kLeftMargin: SendScintilla(SCI_SETMARGINLEFT, 0, static_cast<long>(value)); break;
    case dispid::kCaretWidth: setCaretWidth(value); break;
    case dispid::kFontSize: {
        const int points = value > 0 ? value : kDefaultPoints;
        setFont(editorFont(points));
        if (QsciLexer* l = lexer()) l->setFont(editorFont(points));
        break;
    }
    default: break;
    }
}

void ScriptEdit::setBoolProperty(int32_t id, bool on) {
    switch (id) {
    case dispid::kBraceMatching: setBraceMatching(on ? SloppyBraceMatch : NoBraceMatch); break;
    case dispid::kLineNumbers:
        setMarginLineNumbers(0, on);
        setMarginWidth(0, on ? QStringLiteral("00000") : QString());
        if (!on) setMarginWidth(0, 0);
        break;
    case dispid::kAutoIndent: setAutoIndent(on); break;
    case dispid::kShowBlanks: setWhitespaceVisibility(on ? WsVisible : WsInvisible); break;
    case dispid::kWrapLines: setWrapMode(on ? WrapWord : WrapNone); break;
    case dispid::kCurrentLine: setCaretLineVisible(on); break;
    case dispid::kIndentGuides: setIndentationGuides(on); break;
    case dispid::kShowLineEnds: setEolVisibility(on); break;
    case dispid::kIndentWithTabs: setIndentationsUseTabs(on); break;
    case dispid::kBackspaceUnindents: setBackspaceUnindents(on); break;
    case dispid::kTabIndents: setTabIndents(on); break;
    default: break;
    }
}

void ScriptEdit::applyHotKeys(const std::vector<uint8_t>& table) {
    // Our layout of "EdHotKeys": records of 8 bytes, the editor command (a Scintilla
    // message number) and its key (a Qt key code with modifiers), both little-endian.
    // A record naming no command or no valid key is passed over; a short tail is ignored.
    QsciCommandSet* set = standardCommands();
    for (size_t at = 0; at + 8 <= table.size(); at += 8) {
        const auto command = static_cast<QsciCommand::Command>(le32(&table[at]));
        const int key = static_cast<int>(le32(&table[at + 4]));
        QsciCommand* c = set->find(command);
        if (c != nullptr && QsciCommand::validKey(key)) c->setKey(key);
    }
}

void ScriptEdit::setHotKeys(const std::vector<uint8_t>& table) {
    scriptEditGlobal().hotKeys = table;
    applyHotKeys(table);
}

void ScriptEdit::resetGlobal() {
    ScriptEditGlobal& g = scriptEditGlobal();
    g.languages.clear();
    g.commands.clear();
    ++g.resets;
}

void ScriptEdit::registerLanguage(const EditorLanguage& language) { scriptEditGlobal().languages.push_back(language); }

void ScriptEdit::registerCommand(int32_t id, const std::u16string& name, const std::u16string& description) {
    scriptEditGlobal().commands.push_back({id, name, description});
}

void ScriptEdit::Operation102(int32_t a, int32_t b) {
    setCursorPosition(a, b);
    ensureCursorVisible();
}

void ScriptEdit::UseTimetableLexer() {
    if (lexer() != nullptr) return;
    auto* l = new TimetableLexer(this);
    setLexer(l);
    l->followPaper();
    followPalette();
}

// The editor's own colours follow the theme's, so a caret, a margin and a plain text stay
// visible on a dark paper as on a light one; the script's colours go with the paper.
void ScriptEdit::followPalette() {
    const QPalette& p = palette();
    const QColor paper = p.color(QPalette::Base), text = p.color(QPalette::Text);
    setPaper(paper);
    setColor(text);
    setCaretForegroundColor(text);
    setCaretLineBackgroundColor(BlendColours(paper, text, 0.08));
    setMarginsBackgroundColor(p.color(QPalette::Window));
    setMarginsForegroundColor(p.color(QPalette::WindowText));
    setFoldMarginColors(p.color(QPalette::Window), p.color(QPalette::Window));
    if (auto* l = dynamic_cast<TimetableLexer*>(lexer())) l->followPaper();
}

void ScriptEdit::changeEvent(QEvent* event) {
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) followPalette();
}

std::u16string ScriptEdit::wholeText() const { return text().toStdU16String(); }

void ScriptEdit::setWholeText(std::u16string_view t) {
    const size_t end = t.find_first_of(u"\r\n");
    if (end != std::u16string_view::npos) {
        const bool crlf = t[end] == u'\r' && end + 1 < t.size() && t[end + 1] == u'\n';
        setEolMode(crlf ? EolWindows : t[end] == u'\r' ? EolMac : EolUnix);
    }
    setText(toQString(t));
}

std::u16string ScriptEdit::lineEnd() const {
    switch (eolMode()) {
    case EolWindows: return u"\r\n";
    case EolMac: return u"\r";
    case EolUnix: break;
    }
    return u"\n";
}

void ScriptEdit::Find() {
    QString caption = toQString(GetText(u"FIND", u"Find", 1));
    caption = caption.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    const std::u16string asked =
        ShowInputBox(caption.toStdU16String(), window()->windowTitle().toStdU16String(), scriptEditGlobal().findText);
    if (asked.empty()) return;
    scriptEditGlobal().findText = asked;
    findFromCaret(toQString(asked));
}

void ScriptEdit::FindNext() {
    if (scriptEditGlobal().findText.empty()) {
        Find();
        return;
    }
    findFromCaret(toQString(scriptEditGlobal().findText));
}

void ScriptEdit::findFromCaret(const QString& wanted) {
    setFocus(Qt::OtherFocusReason);
    // From the caret, which a found text leaves at its end: the next search finds the next one.
    if (!findFirst(wanted, false, false, false, true, true, -1, -1, true)) QApplication::beep();
}

void ScriptEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        Find();
        return;
    }
    if (event->key() == Qt::Key_F3 && mods == Qt::NoModifier) {
        FindNext();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void ScriptEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && onRightMouseUp) {
        onRightMouseUp(event->position().toPoint());
        event->accept();
        return;
    }
    QsciScintilla::mouseReleaseEvent(event);
}

void ScriptEdit::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace yov
