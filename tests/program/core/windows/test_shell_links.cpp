/*
 * Tests for the link guard, which sorts a target into web, mail, document or refused, and for the
 * calls built on it: OpenWithShell, SendMail, OpenStoredAddress, helpTopicUrl and the help
 * commands dispatched by ShowContextHelp. The LinkFiles fixture builds a fresh temporary folder of
 * sample files for each test and points the registry at a config folder inside it, so settings
 * written by a test stay there; TearDown points the registry back at the usual folder. Each test
 * then reads opened_ for the URLs handed to the recording desktop and messages_ for the message
 * boxes requested. The parameterised suites run tables of targets and of help codes through one
 * test body each.
 */
#include "program/core/windows/shell_open.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <string>
#include <vector>

#include "program/core/state/core_state.h"
#include "program/core/windows/context_help.h"
#include "program/core/windows/msgbox.h"
#include "program/core/state/program_state.h"
#include "platform/config_folder.h"
#include "platform/registry.h"
#include "program/core/settings/settings.h"
#include "answering_msgbox.h"
#include "desktop_fakes.h"
#include "upper_calls_recorder.h"

namespace {

using yov::LinkKind;

// Files of every kind the guard tells apart, made fresh for each test.
class LinkFiles : public ::testing::Test {
protected:
    // Each file stands for one kind of target the guard must tell apart. A page name alone is not
    // enough: runme.htm carries a page suffix but has the owner execute bit, disguised.htm is a
    // link to the script under a page name, and alias.dat is a link to a real page under another
    // suffix. The guard table expects all three to be refused.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The two anchors use different attributes, id and name, and helpTopicUrl must find both
        // (topic42 and topic7).
        write("page.htm", "<html><body><a id=\"topic42\">x</a><a name=\"topic7\">y</a></body></html>");
        write("notes.TXT", "notes");
        write("picture.png", "png");
        write("tool.sh", "#!/bin/sh\necho hi\n");
        // The script is made executable by its owner so that it is refused as a program, not
        // merely as an unknown suffix.
        QFile::setPermissions(path("tool.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write("runme.htm", "<html></html>");
        QFile::setPermissions(path("runme.htm"), QFile::ReadOwner | QFile::ExeOwner);
        write("app.desktop", "[Desktop Entry]\nExec=xterm\n");
        // QFile::link makes a symbolic link on Unix, so the name seen by the guard differs from
        // the file it resolves to.
        QFile::link(path("tool.sh"), path("disguised.htm"));
        QFile::link(path("page.htm"), path("alias.dat"));

        // Settings written during a test, such as the HomePage value, land under the temporary
        // folder and vanish with it.
        plat::Registry::current().reopen(dir_.filePath(QStringLiteral("config")).toStdString());
    }
    void TearDown() override {
        // Runs after every test: each message box any test asked for must have been a plain OK
        // box.
        for (const program_test::MsgBoxRequest& box : boxes_.requests) EXPECT_EQ(box.style, yov::msgbox::kOk);
        plat::Registry::current().reopen(plat::configFolder());
    }

    // The same path in the three string forms the code under test takes: QString, std::string and
    // UTF-16.
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    std::string spath(const char* name) const { return path(name).toStdString(); }
    std::u16string upath(const char* name) const { return path(name).toStdU16String(); }
    // An ASSERT here returns only from this helper, not from the calling test; the QFile closes,
    // and flushes, when f goes out of scope.
    void write(const char* name, const char* content) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir dir_;
    desktop_test::RecordingDesktop desktop_;
    // Bound to a member of desktop_, so desktop_ must stay declared above this reference; members
    // are initialised in declaration order.
    std::vector<QUrl>& opened_ = desktop_.opened;
    // Every message box is answered with OK; the requests are kept in order in boxes_.requests.
    program_test::AnsweringMsgBox boxes_{yov::msgbox::kOk};
    std::vector<program_test::MsgBoxRequest>& messages_ = boxes_.requests;
};

// name becomes the suffix of the generated test name through the lambda at the end of the
// instantiation.
struct GuardCase {
    const char* name;
    std::string target;  // "@" stands for the test folder
    LinkKind kind;
};

class LinkGuard : public LinkFiles, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(LinkGuard, OnlyWebMailAndDocumentsAreOpened) {
    std::string target = GetParam().target;
    if (const size_t at = target.find('@'); at != std::string::npos && target.rfind("mailto:", 0) != 0)
        target.replace(at, 1, dir_.path().toStdString());
    // The reason is printed when the kind does not match, so a failing case shows why the guard
    // decided as it did.
    const yov::LinkDecision d = yov::classifyLink(target);
    EXPECT_EQ(d.kind, GetParam().kind) << target << ": " << d.reason;
    // A refusal must always explain itself and must never hand back a URL that could still be
    // opened.
    if (d.kind == LinkKind::Refused) {
        EXPECT_FALSE(d.reason.empty());
        EXPECT_TRUE(d.url.isEmpty());
    }
}

// Scheme matching ignores case and blanks around the target (HttpsUpperCase, HttpBlanksAround). An
// empty host, an empty mail address, a folder, a missing file, a remote file URL, a line break, a
// bare host name and any scheme other than http, https, mailto and file are all expected to be
// refused.
INSTANTIATE_TEST_SUITE_P(Targets, LinkGuard,
                         ::testing::Values(GuardCase{"Http", "http://example.org/trains", LinkKind::Web},
                                           GuardCase{"HttpsUpperCase", "HTTPS://Example.org/A?b=c#d", LinkKind::Web},
                                           GuardCase{"HttpBlanksAround", "  https://example.org  ", LinkKind::Web},
                                           GuardCase{"HttpWithoutHost", "http:///etc/passwd", LinkKind::Refused},
                                           GuardCase{"Mailto", "mailto:driver@example.org", LinkKind::Mail},
                                           GuardCase{"MailtoEmpty", "mailto:", LinkKind::Refused},
                                           GuardCase{"LocalPage", "@/page.htm", LinkKind::Document},
                                           GuardCase{"LocalPageAsFileUrl", "file://@/page.htm", LinkKind::Document},
                                           GuardCase{"UpperCaseTextSuffix", "@/notes.TXT", LinkKind::Document},
                                           GuardCase{"Picture", "@/picture.png", LinkKind::Document},
                                           GuardCase{"SystemProgram", "/usr/bin/env", LinkKind::Refused},
                                           GuardCase{"SystemProgramFileUrl", "file:///usr/bin/env", LinkKind::Refused},
                                           GuardCase{"ShellScript", "@/tool.sh", LinkKind::Refused},
                                           GuardCase{"ExecutablePage", "@/runme.htm", LinkKind::Refused},
                                           GuardCase{"DesktopLauncher", "@/app.desktop", LinkKind::Refused},
                                           GuardCase{"ProgramBehindPageName", "@/disguised.htm", LinkKind::Refused},
                                           GuardCase{"PageBehindOtherName", "@/alias.dat", LinkKind::Refused},
                                           GuardCase{"Folder", "@", LinkKind::Refused},
                                           GuardCase{"MissingFile", "@/missing.htm", LinkKind::Refused},
                                           GuardCase{"Javascript", "javascript:alert(1)", LinkKind::Refused},
                                           GuardCase{"Ftp", "ftp://example.org/file.htm", LinkKind::Refused},
                                           GuardCase{"Smb", "smb://server/share/page.htm", LinkKind::Refused},
                                           GuardCase{"Data", "data:text/html,<b>x</b>", LinkKind::Refused},
                                           GuardCase{"RemoteFileUrl", "file://server/share/page.htm",
                                                     LinkKind::Refused},
                                           GuardCase{"LineBreakInside", "https://example.org/\nrm", LinkKind::Refused},
                                           GuardCase{"Empty", "", LinkKind::Refused},
                                           GuardCase{"BareHostName", "www.example.org", LinkKind::Refused}),
                         [](const ::testing::TestParamInfo<GuardCase>& i) { return std::string(i.param.name); });

// A refused target returns false, opens nothing and produces exactly one message, which quotes the
// target itself.
TEST_F(LinkFiles, ARefusedLinkIsReportedAndNotOpened) {
    EXPECT_FALSE(yov::OpenWithShell("file:///usr/bin/env"));
    EXPECT_TRUE(opened_.empty());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].text.find(u"file:///usr/bin/env"), std::u16string::npos);
}

// An allowed target reaches the desktop unchanged and produces no message.
TEST_F(LinkFiles, AnAllowedLinkGoesToTheDesktopWithoutAMessage) {
    EXPECT_TRUE(yov::OpenWithShell("https://example.org/x"));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], QUrl(QStringLiteral("https://example.org/x")));
    EXPECT_TRUE(messages_.empty());
}

// SendMail takes a bare address; the opened URL keeps it as the path after the mailto scheme.
TEST_F(LinkFiles, SendMailPutsMailtoInFront) {
    EXPECT_TRUE(yov::SendMail("author@example.org"));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened_[0].path(), QStringLiteral("author@example.org"));
}

TEST_F(LinkFiles, TheStoredAddressIsTheDocumentationPage) {
    EXPECT_FALSE(yov::OpenStoredAddress());  // none found at start-up: nothing
    EXPECT_TRUE(opened_.empty());
    // Once DocFile holds a path, the stored address opens it as a local file URL.
    yov::programState().files.DocFile = path("page.htm").toStdU16String();
    EXPECT_TRUE(yov::OpenStoredAddress());
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], QUrl::fromLocalFile(path("page.htm")));
}

// ---------------------------------------------------------------------------------------
// Help commands.

TEST_F(LinkFiles, TopicsAreAnchorsOfTheHelpPage) {
    // The fragment is topicN only when the page holds that anchor; 8 and 0 have none, so the page
    // opens at its top. A missing page, a non-page file such as notes.TXT, or an empty path gives
    // an empty URL.
    const std::u16string help = upath("page.htm");
    EXPECT_EQ(yov::helpTopicUrl(help, 42).fragment(), QStringLiteral("topic42"));
    EXPECT_EQ(yov::helpTopicUrl(help, 7).fragment(), QStringLiteral("topic7"));
    EXPECT_EQ(yov::helpTopicUrl(help, 8).fragment(), QString());  // no anchor: the page's top
    EXPECT_EQ(yov::helpTopicUrl(help, 0).fragment(), QString());
    EXPECT_TRUE(yov::helpTopicUrl(upath("missing.htm"), 42).isEmpty());
    EXPECT_TRUE(yov::helpTopicUrl(upath("notes.TXT"), 42).isEmpty());
    EXPECT_TRUE(yov::helpTopicUrl(u"", 42).isEmpty());
}

// Without the help page a help command says which page is missing and where it was looked
// for, so that a user can put it there.
TEST_F(LinkFiles, WithoutTheHelpPageAMessageNamesItAndWhereItWasLookedFor) {
    // helpFiles() is shared state, so the current value is saved here and written back at the end
    // of the test.
    const yov::HelpFiles saved = yov::helpFiles();
    yov::helpFiles().HelpFile.clear();
    yov::helpFiles().HelpPlaces = {u"/opt/yov/doc", u"/srv/scenes"};
    QWidget w;
    EXPECT_TRUE(yov::ShowContextHelp(yov::help_cmd::kContents, &w, 0));
    EXPECT_TRUE(opened_.empty());
    ASSERT_EQ(messages_.size(), 1u);
    const std::string text = QString::fromStdU16String(messages_[0].text).toStdString();
    EXPECT_NE(text.find("help.htm"), std::string::npos) << text;
    // The searched folders are listed in one line, joined by a comma and a blank.
    EXPECT_NE(text.find("/opt/yov/doc, /srv/scenes"), std::string::npos) << text;
    yov::helpFiles() = saved;
}

// code is the command number, menuItem the third argument of ShowContextHelp, handled its expected
// return.
struct HelpCase {
    const char* name;
    int32_t code;
    int32_t menuItem;
    bool handled;
    QString fragmentOpened;  // "-" = nothing opened
};

class HelpCommands : public LinkFiles, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpCommands, OpenTheirTopic) {
    const HelpCase& c = GetParam();
    // One anchor for each topic the table can reach: 10000 for Contents, 55 for the window, 66 for
    // the control that has an id, and 100009 for menu item 9.
    write("help.html",
          "<p id=\"topic10000\"></p><p id=\"topic55\"></p><p id=\"topic66\"></p>"
          "<p id=\"topic100009\"></p>");
    yov::helpFiles().HelpFile = upath("help.html");
    QWidget window;
    // Topics come from the kHelpIdProperty of the window and of its controls.
    window.setProperty(yov::kHelpIdProperty, 55);
    auto* withId = new QLineEdit(&window);
    withId->setProperty(yov::kHelpIdProperty, 66);
    auto* withoutId = new QLineEdit(&window);
    // F1 asks the focused control; this one has no topic, so the window's counts.
    withoutId->setFocus();
    (void)withId;

    // Handled and opening something are separate results: MenuItemZero and MenuItemTooHigh are
    // handled but open nothing. No case in this suite may show a message.
    EXPECT_EQ(yov::ShowContextHelp(c.code, &window, c.menuItem), c.handled);
    if (c.fragmentOpened == QStringLiteral("-")) {
        EXPECT_TRUE(opened_.empty());
    } else {
        ASSERT_EQ(opened_.size(), 1u);
        EXPECT_EQ(opened_[0].fragment(), c.fragmentOpened);
        EXPECT_TRUE(opened_[0].isLocalFile());
    }
    EXPECT_TRUE(messages_.empty());
}

// The codes 112, 4380 and 1136 all land on the window's topic 55 here; 112 and 1136 are F1 and
// Alt+F1 in the key-code table. Codes outside the help set (4200, 65) return false.
INSTANTIATE_TEST_SUITE_P(Codes, HelpCommands,
                         ::testing::Values(HelpCase{"Contents", 4379, 0, true, QStringLiteral("topic10000")},
                                           HelpCase{"Finder", 4384, 0, true, QString()},
                                           HelpCase{"F1ControlWithoutTopic", 112, 0, true, QStringLiteral("topic55")},
                                           HelpCase{"ActiveControlCommand", 4380, 0, true, QStringLiteral("topic55")},
                                           HelpCase{"AltF1", 1136, 0, true, QStringLiteral("topic55")},
                                           HelpCase{"MenuItem", 4387, 9, true, QStringLiteral("topic100009")},
                                           HelpCase{"MenuItemZero", 4387, 0, true, QStringLiteral("-")},
                                           HelpCase{"MenuItemTooHigh", 4387, 16384, true, QStringLiteral("-")},
                                           HelpCase{"NotAHelpCode", 4200, 0, false, QStringLiteral("-")},
                                           HelpCase{"PlainKey", 65, 0, false, QStringLiteral("-")}),
                         [](const ::testing::TestParamInfo<HelpCase>& i) { return std::string(i.param.name); });

// Unlike in HelpCommands, the window is shown and the focused control has its own topic, so 66
// wins over the window's 55, both in activeHelpId and in what F1 opens.
TEST_F(LinkFiles, F1OnAControlWithATopicShowsThatTopic) {
    write("help.html", "<p id=\"topic55\"></p><p id=\"topic66\"></p>");
    yov::helpFiles().HelpFile = upath("help.html");
    QWidget window;
    window.setProperty(yov::kHelpIdProperty, 55);
    auto* control = new QLineEdit(&window);
    control->setProperty(yov::kHelpIdProperty, 66);
    window.show();
    control->setFocus();
    EXPECT_EQ(yov::activeHelpId(&window), 66);
    EXPECT_TRUE(yov::ShowContextHelp(112, &window, 0));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].fragment(), QStringLiteral("topic66"));
}

// The window has no kHelpIdProperty, so Alt+F1 opens the help page with no fragment and shows no
// message.
TEST_F(LinkFiles, AWindowWithoutTopicOpensThePagesTop) {
    write("help.html", "<p></p>");
    yov::helpFiles().HelpFile = upath("help.html");
    QWidget window;
    EXPECT_TRUE(yov::ShowContextHelp(1136, &window, 0));
    ASSERT_EQ(opened_.size(), 1u) << "the help, where a window has no part of its own";
    EXPECT_EQ(opened_[0].fragment(), QString());
    EXPECT_TRUE(messages_.empty());
}

// The codes from 4992 upward ask the recorder's link callback for entry code minus 4992. Entry 3
// is a web address and opens; entry 4 is a program and is refused with one message. Entry 20 is
// never asked, so the range is checked before the callback. Entry 0 is asked but empty, so nothing
// opens. 5024 is not handled.
TEST_F(LinkFiles, ScriptLinksOpenThroughTheGuard) {
    program_test::UpperCallsRecorder above;
    above.link = [](int entry) -> std::string {
        if (entry == 3) return "https://example.org/line3";
        if (entry == 4) return "/usr/bin/env";
        return {};
    };
    EXPECT_TRUE(yov::ShowContextHelp(4992 + 3, nullptr, 0));
    EXPECT_TRUE(yov::ShowContextHelp(4992 + 4, nullptr, 0));
    EXPECT_TRUE(yov::ShowContextHelp(4992 + 20, nullptr, 0));  // beyond the 17 entries: nothing
    EXPECT_TRUE(yov::ShowContextHelp(4992 + 0, nullptr, 0));   // empty entry: nothing
    EXPECT_EQ(above.linksAsked, (std::vector<int>{3, 4, 0}));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].host(), QStringLiteral("example.org"));
    EXPECT_EQ(messages_.size(), 1u);  // the program was refused
    EXPECT_FALSE(yov::ShowContextHelp(5024, nullptr, 0));
}

// 4113 shows the about box once, counted by the recorder. 4201 opens the HomePage value just saved
// to the test's registry.
TEST_F(LinkFiles, AboutAndHomePage) {
    program_test::UpperCallsRecorder above;
    yov::SaveRegString(u"HomePage", u"https://example.org/yov");
    EXPECT_TRUE(yov::ShowContextHelp(4113, nullptr, 0));
    EXPECT_EQ(above.abouts, 1);
    EXPECT_TRUE(yov::ShowContextHelp(4201, nullptr, 0));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].path(), QStringLiteral("/yov"));
}

// "Script Help", "Script Syntax" (and Ctrl+F1) and "Documentation" open the scene-script
// page; without it a message names the page and the folder it was looked for in ("Script
// Help" asked for a WinHelp file instead).
TEST_F(LinkFiles, TheScriptCommandsOpenTheScriptPageOrNameIt) {
    // For each of the four codes, first with DocFile set, the page opens. Then, with DocFile
    // cleared, the same code opens nothing more and shows one message naming timtabe.htm and
    // DocFolder. opened_ and messages_ are cleared at the start of each pass.
    yov::ProgramState& st = yov::programState();
    const std::u16string savedDoc = st.files.DocFile;
    const yov::HelpFiles saved = yov::helpFiles();
    for (const int32_t code : {4544, 4383, 624, 4112}) {
        SCOPED_TRACE(code);
        opened_.clear();
        messages_.clear();
        st.files.DocFile = upath("page.htm");
        EXPECT_TRUE(yov::ShowContextHelp(code, nullptr, 0));
        ASSERT_EQ(opened_.size(), 1u);
        EXPECT_EQ(opened_[0].toLocalFile(), path("page.htm"));
        st.files.DocFile.clear();
        yov::helpFiles().DocFolder = u"/opt/yov/doc";
        EXPECT_TRUE(yov::ShowContextHelp(code, nullptr, 0));
        EXPECT_EQ(opened_.size(), 1u);
        ASSERT_EQ(messages_.size(), 1u);
        const std::string text = QString::fromStdU16String(messages_[0].text).toStdString();
        EXPECT_NE(text.find("timtabe.htm"), std::string::npos) << text;
        EXPECT_NE(text.find("/opt/yov/doc"), std::string::npos) << text;
    }
    // Both program state and helpFiles() outlive the test, so the saved values are written back.
    st.files.DocFile = savedDoc;
    yov::helpFiles() = saved;
}

}  // namespace
