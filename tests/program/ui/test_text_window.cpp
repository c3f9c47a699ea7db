// Text windows on the offscreen platform: the demo script highlighted, edited and saved,
// lines sorted, the error log taking new lines, modes, two windows sharing slot 42, and the
// editor as a user types into it: its search, highlighting that follows the text, a saved
// file's line ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include "core_fixture.h"
#include "modal_driver.h"
#include "platform/registry.h"
#include "program/core/settings/settings.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/texts/error_log.h"
#include "program/core/windows/file_dialog.h"
#include "program/core/windows/msgbox.h"
#include "program/stock/editor_language.h"
#include "program/scene/script_lexer.h"
#include "program/ui/script_edit.h"
#include "program/ui/text_window.h"
#include "program/ui/program_parts.h"
#include "screenshot.h"
#include "stock_loading_fixture.h"
#include "desktop_fakes.h"
#include "drawn_contrast.h"

namespace {

std::u16string demoScript() {
    std::ifstream in(std::string(YOV_DEMO_DATA) + "/demo.ttt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return QString::fromUtf8(s.str()).toStdU16String();
}

class TextWindowTest : public stock_load_test::StockLoadTest {
protected:
    void SetUp() override {
        StockLoadTest::SetUp();
        yov::UseProgramParts();
        dialogs_.answer = [this](const yov::FileDialogRequest&) {
            return QStringList{QString::fromStdString(savePath_)};
        };
    }
    void TearDown() override {
        for (yov::TextFrm* w : std::vector<yov::TextFrm*>(yov::openTextWindows())) delete w;
        StockLoadTest::TearDown();
    }
    yov::TextFrm* Open(const std::u16string& text, uint8_t mode = 0) {
        yov::programState().run.RunMode = mode;
        yov::ShowTextWindowFor({0, 0, 6000, 4500, text, u"Text", mode, {}});
        return yov::openTextWindows().empty() ? nullptr : yov::openTextWindows().back();
    }
    int styleAt(yov::TextFrm* w, int position) {
        return static_cast<int>(
            w->DTxt.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
    }

    std::string savePath_;
    desktop_test::AnsweringFileDialogs dialogs_;
};

TEST_F(TextWindowTest, TheDemoScriptOpensHighlightedAndSavesThroughARename) {
    const std::u16string script = demoScript();
    ASSERT_FALSE(script.empty());
    yov::TextFrm* w = Open(script);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->DTxt.usesTimetableLexer());
    EXPECT_EQ(yov::programState().WindowTable[yov::kTextWindowSlot].window, w);
    // Styles in the editor agree with the lexer at every position of the first lines.
    w->DTxt.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
    const std::vector<yov::ScriptStyle> expected = yov::StyleScript(script);
    const QByteArray utf8 = QString::fromStdU16String(script).toUtf8();
    int checked = 0;
    for (int i = 0; i < std::min<int>(utf8.size(), 2000); ++i) {
        if (static_cast<unsigned char>(utf8[i]) >= 0x80) break;  // positions equal while the text is ASCII
        if (utf8[i] == '\r' || utf8[i] == '\n') continue;
        ASSERT_EQ(styleAt(w, i), static_cast<int>(expected[static_cast<size_t>(i)])) << "position " << i;
        ++checked;
    }
    EXPECT_GT(checked, 100);
    w->resize(900, 640);
    yov_test::keepScreen(w, "text_window_demo.png");

    w->DTxt.setCursorPosition(0, 0);
    QTest::keyClicks(&w->DTxt, QStringLiteral("; edited"));
    QTest::keyClick(&w->DTxt, Qt::Key_Return);
    savePath_ = folder() + "/saved.ttt";
    std::ofstream(savePath_) << "old";
    struct stat before {};
    ASSERT_EQ(::stat(savePath_.c_str(), &before), 0);
    QTest::keyClick(&w->DTxt, Qt::Key_S, Qt::ControlModifier);
    const std::string saved = readFile(savePath_);
    EXPECT_EQ(saved.rfind("; edited", 0), 0u) << saved.substr(0, 40);
    EXPECT_GT(saved.size(), script.size() / 2);
    // Written beside the old file and renamed over it: a new file, nothing left behind.
    struct stat after {};
    ASSERT_EQ(::stat(savePath_.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder()))
        files += e.path().filename().string().rfind("saved.ttt", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file stays";
}

TEST_F(TextWindowTest, SortingAndOtherTextsUnhighlighted) {
    yov::TextFrm* w = Open(u"banana\r\nApple\r\ncherry");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->DTxt.usesTimetableLexer());
    EXPECT_TRUE(w->FCmd(1107));  // Alt+S
    EXPECT_EQ(w->DTxt.text(), QStringLiteral("Apple\r\nbanana\r\ncherry")) << "the text's own line ends";
    int line = -1, index = -1;
    w->DTxt.getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
    w->DTxt.setText(QStringLiteral("one line"));
    EXPECT_TRUE(w->FCmd(4479));
    EXPECT_EQ(w->DTxt.text(), QStringLiteral("one line"));
    EXPECT_FALSE(w->FCmd(283));  // Shift+Esc is not the close key
    EXPECT_TRUE(w->isVisible());
    answer_ = yov::msgbox::kNo;  // the sorted text is not kept
    EXPECT_TRUE(w->FCmd(27));
    EXPECT_EQ(boxes_.size(), 1u) << "the sorted text was an edit: the window asked before it closed";
    EXPECT_TRUE(yov::openTextWindows().empty());
    EXPECT_EQ(yov::programState().run.RunMode, 0);
}

// A window whose text the user edited and has not saved asks before it closes, in the
// program's own box, answered with its keys: Cancel keeps the window and its text, No closes it
// and writes nothing, Yes saves first (and a save whose file dialog is cancelled keeps the
// window). Typed edits were lost without a question on Esc or the close button.
TEST_F(TextWindowTest, ClosingWithUnsavedEditsAsksAndKeepsToTheAnswer) {
    yov::UseWindowMsgBox();  // the program's own box, in its window
    yov_test::ModalWatchdog watchdog;
    savePath_ = folder() + "/kept.txt";
    bool dialogCancels = false;
    dialogs_.answer = [&](const yov::FileDialogRequest&) {
        return dialogCancels ? QStringList{} : QStringList{QString::fromStdString(savePath_)};
    };
    struct Case {
        const char* name;
        Qt::Key answer;  // the box's key
        bool cancelDialog;
        bool byEsc;  // else the close button
        bool staysOpen;
        bool saved;
    };
    const Case cases[] = {
        {"Cancel keeps it", Qt::Key_C, false, true, true, false},
        {"No closes it unsaved", Qt::Key_N, false, false, false, false},
        {"Yes with the save cancelled keeps it", Qt::Key_Y, true, true, true, false},
        {"Yes saves, then closes", Qt::Key_Y, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(savePath_);
        dialogCancels = c.cancelDialog;
        QPointer<yov::TextFrm> w = Open(u"first line\r\n");
        ASSERT_NE(w, nullptr);
        w->show();
        w->DTxt.setFocus();
        w->DTxt.setCursorPosition(1, 0);
        QTest::keyClicks(&w->DTxt, QStringLiteral("typed"));
        std::u16string asked;
        yov_test::whenModal([&](QWidget* box) {
            asked = box->windowTitle().toStdU16String();
            QTest::keyClick(box, c.answer);
        });
        if (c.byEsc)
            QTest::keyClick(&w->DTxt, Qt::Key_Escape);
        else
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked, u"Text") << "the box asked, over the window it names";
        EXPECT_EQ(!w.isNull() && w->isVisible(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_TRUE(w->DTxt.text().contains(QStringLiteral("typed"))) << "the edits are still there";
            // Nothing more to ask once the edits are dropped.
            w->DTxt.setModified(false);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(std::filesystem::exists(savePath_), c.saved);
        if (c.saved) {
            EXPECT_NE(readFile(savePath_).find("typed"), std::string::npos);
        }
    }
    EXPECT_TRUE(yov::openTextWindows().empty());
    // A text nobody edited closes without a question.
    QPointer<yov::TextFrm> plain = Open(u"left as it was");
    ASSERT_NE(plain, nullptr);
    plain->show();
    QTest::keyClick(&plain->DTxt, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plain.isNull());
}

// Save As starts in the folder the text belongs to (a description: its stock's), then at the
// file it was saved to; it started in the folder the program was started from.
TEST_F(TextWindowTest, SaveAsStartsWhereTheTextBelongs) {
    const std::string stockFolder = folder() + "/stock";
    std::filesystem::create_directories(stockFolder);
    savePath_ = folder() + "/described.txt";
    yov::ShowTextWindowFor({0, 0, 6000, 4500, u"A description", u"E40", 0, core_test::u16(stockFolder)});
    ASSERT_FALSE(yov::openTextWindows().empty());
    yov::TextFrm* w = yov::openTextWindows().back();
    QTest::keyClick(&w->DTxt, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs_.requests.size(), 1u);
    EXPECT_EQ(dialogs_.requests[0].directory.toStdString(), stockFolder);
    EXPECT_TRUE(dialogs_.requests[0].fileName.isEmpty()) << "no file of the folder is chosen for it";
    QTest::keyClick(&w->DTxt, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs_.requests.size(), 2u);
    EXPECT_EQ(dialogs_.requests[1].directory.toStdString(), folder());
    EXPECT_EQ(dialogs_.requests[1].fileName.toStdString(), savePath_) << "the file it was saved to";
}

TEST_F(TextWindowTest, ClosingOneOfTwoKeepsTheOtherRegistered) {
    yov::TextFrm* first = Open(u"first");
    yov::TextFrm* second = Open(u"second");
    ASSERT_EQ(yov::openTextWindows().size(), 2u);
    EXPECT_EQ(yov::programState().WindowTable[yov::kTextWindowSlot].window, second);
    second->close();
    ASSERT_EQ(yov::openTextWindows().size(), 1u);
    EXPECT_EQ(yov::programState().WindowTable[yov::kTextWindowSlot].window, first);
    EXPECT_TRUE(first->isVisible());
    first->close();
    EXPECT_EQ(yov::programState().WindowTable[yov::kTextWindowSlot].window, nullptr);
}

TEST_F(TextWindowTest, TheErrorLogTakesTheLinesLoggedWhileItIsOpen) {
    yov::TextFrm* w = Open(u"line one\r\nline two", 14);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->DTxt.isReadOnly());
    yov::WriteErrorLog(u"a new line");
    EXPECT_TRUE(w->DTxt.text().endsWith(QStringLiteral("a new line\r\n"))) << w->DTxt.text().toStdString();
    int line = -1, index = -1;
    w->DTxt.getCursorPosition(&line, &index);
    EXPECT_EQ(line, w->DTxt.lines() - 1);
}

TEST_F(TextWindowTest, ModalOverTheShowIsTopmostAndEndsTheMode) {
    yov_test::ModalWatchdog watchdog;
    bool topmost = false;
    yov_test::whenModal([&](QWidget* window) {
        topmost = (window->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
        QTest::keyClick(static_cast<yov::TextFrm*>(window)->DTxt.viewport(), Qt::Key_Escape);
    });
    yov::programState().run.RunMode = 3;
    yov::ShowTextWindowFor({0, 0, 6000, 4500, u"over the show", u"Text", 3, {}});
    EXPECT_TRUE(topmost);
    EXPECT_TRUE(yov::openTextWindows().empty());
    EXPECT_EQ(yov::programState().run.RunMode, 0);
}

TEST_F(TextWindowTest, CtrlF4ClosesAModalTextWindow) {
    yov_test::ModalWatchdog watchdog;
    yov_test::whenModal([](QWidget* window) {
        QTest::keyClick(static_cast<yov::TextFrm*>(window)->DTxt.viewport(), Qt::Key_F4, Qt::ControlModifier);
    });
    yov::programState().run.RunMode = 2;
    yov::ShowTextWindowFor({0, 0, 6000, 4500, u"modal", u"Text", 2, {}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(yov::openTextWindows().empty());
    EXPECT_EQ(yov::programState().run.RunMode, 0);
    EXPECT_EQ(yov::programState().WindowTable[yov::kTextWindowSlot].inUse, 0);
}

// Our layout of the editor's settings: "EdHotKeys" records of 8 bytes (a Scintilla command
// and a Qt key, little-endian), "EdSettings" 11 option bytes.
TEST_F(TextWindowTest, HotKeysAndOptionsFromTheSettingsReachTheEditor) {
    auto binary = [](const char* name, std::vector<uint8_t> bytes) {
        yov::settingsRegistry().setValue(plat::utf16ToUtf8(yov::settingsKey({})), name, plat::RegValue::binary(bytes));
    };
    auto le = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const int ctrlD = (Qt::CTRL | Qt::Key_D).toCombined();
    std::vector<uint8_t> keys;
    le(keys, QsciCommand::LineDelete);
    le(keys, static_cast<uint32_t>(ctrlD));
    le(keys, 1);  // no such command: passed over
    le(keys, static_cast<uint32_t>((Qt::CTRL | Qt::Key_E).toCombined()));
    keys.push_back(7);  // a short tail: ignored
    binary("EdHotKeys", keys);
    // Font 12 points, line numbers, auto-indent, no blanks shown, wrapping, the caret's line.
    binary("EdSettings", {12, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0});

    yov::TextFrm* w = Open(u"some text");
    ASSERT_NE(w, nullptr);
    QsciCommand* lineDelete = w->DTxt.standardCommands()->find(QsciCommand::LineDelete);
    ASSERT_NE(lineDelete, nullptr);
    EXPECT_EQ(lineDelete->key(), ctrlD);
    EXPECT_EQ(w->DTxt.font().pointSize(), 12);
    EXPECT_TRUE(w->DTxt.marginLineNumbers(0));
    EXPECT_TRUE(w->DTxt.autoIndent());
    EXPECT_EQ(w->DTxt.wrapMode(), QsciScintilla::WrapWord);
    EXPECT_EQ(w->DTxt.whitespaceVisibility(), QsciScintilla::WsInvisible);
    EXPECT_EQ(w->DTxt.tabWidth(), 8) << "the fixed properties";
    yov::scriptEditGlobal().hotKeys.clear();  // the component keeps them for the process
}

// The editor's control of the shown window, where typed keys go.
QWidget* typingInto(yov::TextFrm* w) {
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->isActiveWindow(); }));
    w->DTxt.setFocus();
    QWidget* f = QApplication::focusWidget();
    EXPECT_TRUE(f == &w->DTxt || w->DTxt.isAncestorOf(f));
    return f != nullptr ? f : &w->DTxt;
}

// Types the text into the shown input box and presses Enter, as a user does.
void AnswerBox(QWidget* box, const QString& text) {
    const bool typing = QTest::qWaitFor([box] {
        const QWidget* f = QApplication::focusWidget();
        return f != nullptr && f->window() == box;
    });
    EXPECT_TRUE(typing) << "the box never took the keys";
    if (!typing) {
        box->hide();
        return;
    }
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

std::pair<int, int> selectionStart(yov::TextFrm* w) {
    int line = -1, index = -1, lineTo = -1, indexTo = -1;
    w->DTxt.getSelection(&line, &index, &lineTo, &indexTo);
    return {line, index};
}

// "Find CTLR+F" and "Find Next F3", by their keys and by the popup's items.
TEST_F(TextWindowTest, CtrlFFindsATextAndF3TheNextOne) {
    yov_test::ModalWatchdog watchdog;
    yov::TextFrm* w = Open(u"one Train\r\ntwo trains\r\nthree\r\nfour train");
    ASSERT_NE(w, nullptr);
    QWidget* editor = typingInto(w);
    w->DTxt.setCursorPosition(0, 0);
    yov_test::whenModal([](QWidget* box) { AnswerBox(box, QStringLiteral("train")); });
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(selectionStart(w), std::make_pair(0, 4)) << "letter case does not count";
    EXPECT_EQ(w->DTxt.selectedText(), QStringLiteral("Train"));
    QTest::keyClick(typingInto(w), Qt::Key_F3);
    EXPECT_EQ(selectionStart(w), std::make_pair(1, 4));
    EXPECT_TRUE(w->FCmd(4137));  // the popup's "Find Next"
    EXPECT_EQ(selectionStart(w), std::make_pair(3, 5));
    QTest::keyClick(typingInto(w), Qt::Key_F3);
    EXPECT_EQ(selectionStart(w), std::make_pair(0, 4)) << "on from the top";

    yov_test::whenModal([](QWidget* box) { AnswerBox(box, QStringLiteral("thr")); });
    EXPECT_TRUE(w->FCmd(4132));  // the popup's "Find"
    EXPECT_EQ(selectionStart(w), std::make_pair(2, 0));
    EXPECT_EQ(w->DTxt.text().toStdString(), "one Train\r\ntwo trains\r\nthree\r\nfour train")
        << "nothing typed into it";
}

// A script line typed into a plain text turns the highlighting on, as opening a script does.
TEST_F(TextWindowTest, HighlightingFollowsTheTypedText) {
    yov::TextFrm* w = Open(u"some notes\r\n");
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->DTxt.usesTimetableLexer());
    QWidget* editor = typingInto(w);
    w->DTxt.setCursorPosition(1, 0);
    QTest::keyClicks(editor, QStringLiteral("$ a note"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->DTxt.usesTimetableLexer()) << "no keyword of a script";
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("$INFO A typed script"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->DTxt.usesTimetableLexer());
    w->DTxt.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
    const int keyword = static_cast<int>(w->DTxt.positionFromLineIndex(2, 1));
    EXPECT_EQ(styleAt(w, keyword), static_cast<int>(yov::ScriptStyle::Keyword));
    EXPECT_EQ(styleAt(w, 0), static_cast<int>(yov::ScriptStyle::Default));
}

// The lowest contrast of each script style in the editor's own picture: every run of
// characters of one style on a shown line, its glyphs against the paper around them.
std::map<int, double> DrawnStyleContrasts(yov::TextFrm* w) {
    yov::ScriptEdit& ed = w->DTxt;
    ed.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
    QCoreApplication::processEvents();
    const QImage picture = ed.viewport()->grab().toImage();
    const double scale = picture.devicePixelRatio();
    const int first = static_cast<int>(ed.SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
    const int shown = static_cast<int>(ed.SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    auto at = [&](int pos, int message) {
        return static_cast<int>(ed.SendScintilla(message, 0UL, static_cast<long>(pos)));
    };
    std::map<int, double> lowest;
    for (int line = first; line < std::min(first + shown, ed.lines()); ++line) {
        const int height = static_cast<int>(ed.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, line));
        const int start = static_cast<int>(ed.positionFromLineIndex(line, 0));
        const int end = static_cast<int>(ed.SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line));
        const QByteArray bytes = ed.text(line).toUtf8();
        for (int from = start; from < end;) {
            const int style = static_cast<int>(ed.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, from));
            int to = from;
            bool ink = false;
            while (to < end && static_cast<int>(ed.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, to)) == style) {
                ink = ink || !QChar(bytes.at(to - start)).isSpace();
                ++to;
            }
            if (ink) {
                const int left = at(from, QsciScintilla::SCI_POINTXFROMPOSITION);
                const int top = at(from, QsciScintilla::SCI_POINTYFROMPOSITION);
                const int right = at(to, QsciScintilla::SCI_POINTXFROMPOSITION);
                const QRect area(QPoint(left, top) * scale, QPoint(right - 1, top + height - 1) * scale);
                const double c = contrast_test::ContrastIn(picture, area);
                auto [it, added] = lowest.emplace(style, c);
                if (!added) it->second = std::min(it->second, c);
            }
            from = to;
        }
    }
    return lowest;
}

// Under a light theme and a dark one (whose editor paper is dark) a typed script's colours
// read on the paper, each style as body text must (the blues and reds chosen for white were
// 1.3 and 2.4 on the dark paper).
TEST_F(TextWindowTest, ATypedScriptReadsOnTheEditorsPaperUnderALightAndADarkTheme) {
    for (const bool darkTheme : {false, true}) {
        SCOPED_TRACE(darkTheme ? "dark theme" : "light theme");
        std::optional<contrast_test::DarkPalette> dark;
        if (darkTheme) dark.emplace();
        yov::TextFrm* w = Open(u"\r\n");
        ASSERT_NE(w, nullptr);
        QWidget* editor = typingInto(w);
        w->DTxt.setCursorPosition(0, 0);
        for (const char* line : {"$INFO A typed script", "$TRAIN x", "$SECTION 1", "; a comment",
                                 "T1 GET W=E C=2 'text'", "$ENDSECTION"}) {
            QTest::keyClicks(editor, QString::fromLatin1(line));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->DTxt.usesTimetableLexer());
        if (darkTheme) yov_test::keepScreen(w, "editor-dark.png");
        const std::map<int, double> contrasts = DrawnStyleContrasts(w);
        for (yov::ScriptStyle style : {yov::ScriptStyle::Keyword, yov::ScriptStyle::Dollar,
                                       yov::ScriptStyle::BlockBegin, yov::ScriptStyle::BlockEnd})
            EXPECT_TRUE(contrasts.contains(static_cast<int>(style))) << "style " << static_cast<int>(style);
        for (const auto& [style, contrast] : contrasts)
            EXPECT_GE(contrast, yov::kReadableContrast) << "style " << style;
        // Every style's colour, as the lexer hands it, on the paper the editor draws.
        const QImage picture = w->DTxt.viewport()->grab().toImage();
        const QColor paper = picture.pixelColor(picture.width() - 2, 2);
        EXPECT_EQ(contrast_test::Luminance(paper.rgb()) < 0.1, darkTheme) << "the theme's paper";
        for (int style = 0; style < yov::kScriptStyleCount; ++style)
            EXPECT_GE(yov::ContrastRatio(w->DTxt.lexer()->color(style), paper), yov::kReadableContrast) << style;
        delete w;
    }
}

// Lines typed and sorted into a file take the file's line end, whichever it is.
TEST_F(TextWindowTest, ASavedFileKeepsItsOwnLineEnds) {
    const struct {
        const char* name;
        const char16_t* text;
        const char* end;
        const char* first;  // once sorted
    } cases[] = {
        {"CrLf", u"b line\r\na line\r\n", "\r\n", "a line"},
        {"Lf", u"b line\na line\n", "\n", "a line"},
        {"NoEnd", u"one line", "\r\n", "again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        yov::TextFrm* w = Open(c.text);
        ASSERT_NE(w, nullptr);
        QWidget* editor = typingInto(w);
        w->DTxt.setCursorPosition(0, 0);
        QTest::keyClicks(editor, QStringLiteral("typed"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("again"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_S, Qt::AltModifier);  // sorted
        savePath_ = folder() + "/" + c.name + ".txt";
        QTest::keyClick(typingInto(w), Qt::Key_S, Qt::ControlModifier);
        const std::string saved = readFile(savePath_);
        const std::string end = c.end;
        size_t lines = 0, others = 0;
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved.compare(i, end.size(), end) == 0) {
                ++lines;
                i += end.size() - 1;
            } else if (saved[i] == '\r' || saved[i] == '\n') {
                ++others;
            }
        }
        EXPECT_GE(lines, 2u) << saved;
        EXPECT_EQ(others, 0u) << "a line end of another kind: " << saved;
        EXPECT_EQ(saved.rfind(c.first + end, 0), 0u) << "sorted: " << saved;
        w->close();
    }
}

}  // namespace
