/*
 * Carries out the help and information commands that a window passes on. Script-link codes go to
 * the upper layer's link table. F1-style codes take a help id from the focused control or from the
 * window. The remaining codes open the help page, the scene-script page, the home page or the
 * About window. A topic becomes a file URL of the help page, with "topic<N>" as its fragment only
 * when the page text holds that anchor. When no usable page is found, a message names the page and
 * the folders that were searched instead of opening anything.
 */
#include "program/core/windows/context_help.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWhatsThis>
#include <QWidget>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "program/core/windows/file_dialog.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/settings/settings.h"
#include "program/core/windows/msgbox.h"
#include "program/core/windows/shell_open.h"
#include "program/core/state/upper_calls.h"

namespace yov {

namespace {

// Help pages are small; a larger file is opened at its top without looking for anchors.
constexpr qint64 kMaxScannedPage = 8 * 1024 * 1024;

QString anchorName(int32_t topic) { return QStringLiteral("topic%1").arg(topic); }

// Searches the raw bytes for the anchor as an id or name attribute, in either quote style; the
// closing quote keeps "topic7" from matching id="topic70". A page over the size limit, or one that
// cannot be opened, counts as having no anchor.
bool pageHasAnchor(const QString& path, const QString& anchor) {
    QFile f(path);
    if (f.size() > kMaxScannedPage || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray page = f.readAll();
    const QByteArray name = anchor.toUtf8();
    for (const char* attr : {"id=\"", "name=\"", "id='", "name='"}) {
        // The closing quote is the attribute's own opening quote, which is its last character.
        const char quote = attr[qstrlen(attr) - 1];
        if (page.contains(QByteArray(attr) + name + quote)) return true;
    }
    return false;
}

// Which page is missing and where it was looked for, so that a user can put it there.
void reportMissing(std::u16string_view page, const std::vector<std::u16string>& places) {
    // Empty places are dropped, so no stray ", " separators appear.
    std::u16string where;
    for (const std::u16string& p : places) {
        if (p.empty()) continue;
        if (!where.empty()) where += u", ";
        where += p;
    }
    // Only the first %1 and the first %2 are replaced; a translation that lacks a mark keeps its
    // text as it is.
    std::u16string text = GetText(u"NOPAGE", u"The help page %1 is missing: it was looked for in %2.", 2);
    for (const auto& [mark, value] :
         {std::pair<std::u16string_view, std::u16string_view>{u"%1", page}, {u"%2", where}}) {
        const size_t at = text.find(mark);
        if (at != std::u16string::npos) text.replace(at, mark.size(), value);
    }
    ShowMsgBox(text, msgbox::kOk);
}

// A window without a topic of its own opens the help at its top.
void openTopicOf(QWidget* window, int32_t topic) { ShowHelpTopic(window, topic); }

void openScriptLink(int32_t code) {
    // The low five bits are the link entry: 4992 gives 0 and 5008 gives 16. Codes 5009 to 5023
    // give 17 to 31 and do nothing, as does a missing link callback.
    const int entry = code & 31;
    if (entry >= help_cmd::kScriptLinkCount || upperCalls().scriptLink == nullptr) return;
    const std::string address = upperCalls().scriptLink(entry);
    if (!address.empty()) OpenWithShell(address);
}

}  // namespace

std::string homePageAddress() { return plat::utf16ToUtf8(GetRegString(u"HomePage", kProgramHomePage)); }

int32_t helpIdOf(const QWidget* widget) {
    if (widget == nullptr) return 0;
    bool ok = false;
    // A missing or non-integer property counts as no id.
    const int id = widget->property(kHelpIdProperty).toInt(&ok);
    return ok ? id : 0;
}

int32_t activeHelpId(QWidget* window) {
    if (window == nullptr) return 0;
    const int32_t control = helpIdOf(window->focusWidget());
    // The focused control's id wins; when it is 0, the window's own id is used.
    return control != 0 ? control : helpIdOf(window);
}

QUrl helpTopicUrl(std::u16string_view helpFile, int32_t topic) {
    if (helpFile.empty()) return {};
    const std::string found = plat::resolvePath(plat::utf16ToUtf8(helpFile));
    if (found.empty()) return {};
    const QFileInfo info(QString::fromStdString(found));
    const QString suffix = info.suffix().toLower();
    // Only an existing, readable .htm or .html file, in any letter case, is used; anything else,
    // including an unresolved path, gives an empty URL.
    if (!info.isFile() || !info.isReadable() || (suffix != u"htm" && suffix != u"html")) return {};
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // Topic 0, negative topics and anchors the page lacks leave no fragment, so the page opens at
    // its top; topic 7 with id="topic7" present gives a URL ending in #topic7.
    if (topic > 0 && pageHasAnchor(info.absoluteFilePath(), anchorName(topic))) url.setFragment(anchorName(topic));
    return url;
}

void ShowHelpTopic(QWidget* /*window*/, int32_t topic) {
    const QUrl url = helpTopicUrl(helpFiles().HelpFile, topic);
    if (url.isEmpty()) {
        const HelpFiles& h = helpFiles();
        // With no help file set, the message names the default page and the places it was searched
        // in; a help file that is set but unusable is named alone.
        reportMissing(h.HelpFile.empty() ? std::u16string_view(kHelpPage) : std::u16string_view(h.HelpFile),
                      h.HelpFile.empty() ? h.HelpPlaces : std::vector<std::u16string>{});
        return;
    }
    openDocumentAt(url.toLocalFile().toStdString(), url.fragment());
}

void OpenScriptPage() {
    if (!OpenStoredAddress()) reportMissing(kScriptPage, {helpFiles().DocFolder});
}

bool ShowContextHelp(int32_t code, QWidget* window, int32_t menuItemId) {
    using namespace help_cmd;
    // Script links are checked before the switch because their 32 codes form a range.
    if (code >= kFirstScriptLink && code <= kLastScriptLink) {
        openScriptLink(code);
        return true;
    }
    switch (code) {
    case kContents: ShowHelpTopic(window, kContentsTopic); return true;
    case kFinder: ShowHelpTopic(window, 0); return true;
    case kActiveControl:
    case kKeyF1: openTopicOf(window, activeHelpId(window)); return true;
    case kWindowTopic:
    case kKeyAltF1: openTopicOf(window, helpIdOf(window)); return true;
    // "Script Syntax" (and its key) and "Script Help": the scene-script page they name.
    case kWindowTopic2:
    case kKeyCtrlF1:
    case kScriptHelp: OpenScriptPage(); return true;
    case kWhatsThis:
    case kKeyShiftF1: QWhatsThis::enterWhatsThisMode(); return true;
    case kMenuItem:
        // Menu ids 1 to 16383 map to topic 100000 plus the id, so id 42 opens topic 100042; other
        // ids open nothing but still count as handled.
        if (menuItemId >= 1 && menuItemId <= 16383) ShowHelpTopic(window, kMenuTopicBase + menuItemId);
        return true;
    case kDocumentation: OpenScriptPage(); return true;
    case kAbout:
        if (upperCalls().showAbout != nullptr) upperCalls().showAbout();
        return true;
    // "Yov on the Web" opens the home page; it opened the local scene-script page where no
    // address was set, the page "Script Syntax" opens, as if its letter had chosen another item.
    case kHomePage: OpenWithShell(homePageAddress()); return true;
    // False tells the caller that the code is not a help command, so it can handle the code
    // itself.
    default: return false;
    }
}

}  // namespace yov
