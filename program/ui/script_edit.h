// The edit control of the text windows: QScintilla with the scene-script lexer, taking
// the script editor's set-up through its properties by dispatch id (our own meanings,
// listed in script_edit.cpp) and its component's global object.
#pragma once

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program/stock/editor_language.h"
#include "program/ui/readable_colour.h"

namespace yov {

class TimetableLexer : public QsciLexerCustom {
public:
    explicit TimetableLexer(QObject* parent = nullptr);
    const char* language() const override;
    QString description(int style) const override;
    // The style's colour for the editor's paper, which is the theme's.
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;
    // Every style takes the editor's paper again and the colour that reads on it.
    void followPaper();
};

// The colour of a script style on that paper: a dark shade on a light paper, a light one on a
// dark paper, made darker or lighter still where the paper leaves it below kReadableContrast.
QColor ScriptStyleColour(int style, const QColor& paper);

// A scene script is shown highlighted: a text with a "$" line the script reader knows.
bool LooksLikeScript(std::u16string_view text);

// The text with every line end (CR LF, LF or CR) made `eol`.
std::u16string WithLineEnds(std::u16string_view text, std::u16string_view eol);

// What the editor component keeps for the whole process.
struct ScriptEditGlobal {
    std::vector<uint8_t> hotKeys;  // records of (command, key), 8 bytes each
    std::vector<EditorLanguage> languages;
    struct Command {
        int32_t id;
        std::u16string name, description;
    };
    std::vector<Command> commands;
    int32_t resets = 0;
    std::u16string findText;  // the text searched for last, in any text window
};
ScriptEditGlobal& scriptEditGlobal();

class ScriptEdit : public QsciScintilla, public ScriptEditorPort {
public:
    explicit ScriptEdit(QWidget* parent);

    void setIntProperty(int32_t dispatchId, int32_t value) override;
    void setBoolProperty(int32_t dispatchId, bool value) override;
    void setHotKeys(const std::vector<uint8_t>& table) override;
    void resetGlobal() override;
    void registerLanguage(const EditorLanguage& language) override;
    void registerCommand(int32_t id, const std::u16string& name, const std::u16string& description) override;

    // The operation the text window calls after sorting (dispatch 102): the caret to line
    // a, column b, shown.
    void Operation102(int32_t a, int32_t b);
    // Highlights the text as a scene script; a text typed or pasted into a plain one turns
    // it on with its first line that looks like a script's.
    void UseTimetableLexer();
    bool usesTimetableLexer() const { return lexer() != nullptr; }

    std::u16string wholeText() const;
    // The text; its first line end becomes the one Enter makes and a paste gets, so a saved
    // file keeps the line ends it came with (CR LF for a text without one).
    void setWholeText(std::u16string_view text);
    std::u16string lineEnd() const;

    // The control's own search, which its keys Ctrl+F and F3 reach too: asks for a text and
    // finds it from the caret on; finds the last text again (asking when there is none). The
    // search ignores letter case and goes on from the top; a text not found beeps.
    void Find();
    void FindNext();

    // A right button released over the text; the control shows no menu of its own.
    std::function<void(QPoint at)> onRightMouseUp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void followPalette();
    void applyHotKeys(const std::vector<uint8_t>& table);
    void textEdited(int position, int modification, int linesAdded);
    void findFromCaret(const QString& text);
};

}  // namespace yov
