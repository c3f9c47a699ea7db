/*
 * Implements the text window: a script editor in a top-level widget that is listed among the open
 * text windows on creation and removed again when it unloads or is destroyed. Keys in the editor,
 * the engine's menu commands and the popup menu all arrive at FCmd. Every text window shares one
 * window-table slot, which Form_Unload hands to the newest remaining window or closes with the
 * last one. Closing runs closeEvent, then Form_QueryUnload (which may save), then Form_Unload, and
 * unloaded_ stops the destructor from unloading a second time.
 */
#include "program/ui/text_window.h"
#include "program/core/windows/context_help.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>

#include "lumvatek/shared.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/windows/window_placement.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/texts/qt_text.h"
#include "program/core/settings/text_files.h"
#include "program/core/windows/file_dialog.h"
#include "program/core/windows/form_members.h"
#include "program/core/windows/key_command.h"
#include "program/core/windows/modal.h"
#include "program/core/texts/message_box.h"
#include "program/core/startup/terminate_signal.h"
#include "program/core/texts/error_report.h"
#include "program/core/texts/lang_texts.h"
#include "program/stock/editor_language.h"
#include "program/stock/window_support.h"
#include "program/ui/ui_part.h"

namespace yov {

namespace {

// OpenForm, CloseForm and DeferFormMove all take this combined byte, so every text window
// addresses the same slot.
constexpr uint8_t kTextSlotByte = kTextWindowSlot | kSlotNoRestore;
constexpr int32_t kPopupMenu = 30;
constexpr int32_t kMinSize = 100;
constexpr int32_t kSaveFileKinds = 6155;
constexpr uint8_t kModal = 2, kModalOverShow = 3, kErrorLogMode = 14;

namespace cmd {
constexpr int32_t kEsc = 27;
constexpr int32_t kCtrlS = 595;
constexpr int32_t kSaveAs = 4193;
constexpr int32_t kAltS = 1107;
constexpr int32_t kSort = 4479;
constexpr int32_t kFind = 4132;
constexpr int32_t kFindNext = 4137;
}  // namespace cmd

// The list and the log pointer live in the program object, not in any window, so every window and
// AppendToLogView see the same state.
std::vector<TextFrm*>& windows() { return program().ui->textWindows->open; }

TextFrm*& logView() { return program().ui->textWindows->log; }

QFont textFont() {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSize(10);
    return f;
}

// Clamped to at least 1, so the twips-to-pixel divisions in ShowTextWindowFor never divide by zero
// while the machine values are still 0.
int32_t twipsX() { return std::max(programState().machine.TwipsPerPixelX, 1); }
int32_t twipsY() { return std::max(programState().machine.TwipsPerPixelY, 1); }

}  // namespace

const std::vector<TextFrm*>& openTextWindows() { return windows(); }

// The editor is a child of the window, and WA_DeleteOnClose makes a close delete the window. This
// runs the destructor below.
TextFrm::TextFrm() : DTxt(this) {
    setProperty(kHelpIdProperty, kTextWindowSlot);  // F1: the help page's part about it
    setAttribute(Qt::WA_DeleteOnClose, true);
    DTxt.installEventFilter(this);
    // The click position is mapped from editor to window coordinates because the popup is shown
    // with this window as its owner.
    DTxt.onRightMouseUp = [this](QPoint at) {
        const QPoint p = DTxt.mapTo(this, at);
        lv::ShowPopup(kTextWindowSlot, kPopupMenu, p.x(), p.y(), reinterpret_cast<LvWindow>(this), 0);
    };
    SetFormMembers(this, FormMembers{[this](int16_t& code, int32_t&, int32_t&, int32_t&, int32_t&) {
                                         // The int16 code passes through uint16_t, so a negative
                                         // value arrives at FCmd as its 0–65535 equivalent.
                                         return FCmd(static_cast<uint16_t>(code));
                                     },
                                     {}});
    windows().push_back(this);
}

// Unloads here only when no close did it first, as with the explicit delete after a modal show or
// at program shutdown. The form members are cleared so that no callback stays registered for the
// deleted window.
TextFrm::~TextFrm() {
    if (!unloaded_) Form_Unload();
    SetFormMembers(this, {});
    std::erase(windows(), this);
    if (logView() == this) logView() = nullptr;
}

void TextFrm::Form_Load() {
    SetupScriptEditor(DTxt);
    // Run mode 3 keeps the window above others.
    if (programState().run.RunMode == kModalOverShow) setWindowFlag(Qt::WindowStaysOnTopHint, true);
    OpenForm(kTextSlotByte, this, 0, 0, kMinSize, kMinSize);
    setMinimumSize(kMinSize, kMinSize);
}

void TextFrm::Form_Resize() {
    // A minimized window has no useful size, so the editor keeps its last geometry.
    if (isMinimized()) return;
    DTxt.setGeometry(0, 0, width(), height());
}

bool TextFrm::FCmd(int32_t code) {
    switch (code) {
    case cmd::kEsc: close(); return true;
    case cmd::kCtrlS:
    case cmd::kSaveAs: Save(); return true;
    case cmd::kAltS:
    case cmd::kSort: SortLines(); return true;
    // The editor's own search, which its keys reach without the window.
    case cmd::kFind: DTxt.Find(); return true;
    case cmd::kFindNext: DTxt.FindNext(); return true;
    // Codes not handled here go to the shared form command handler.
    default: return HandleFormCmd(code, this, 0);
    }
}

bool TextFrm::Save() {
    // The dialog starts at the file the text was last saved to, else in the folder the text
    // belongs to.
    std::u16string path;
    // A cancelled dialog either returns false or leaves path empty; both keep File and the
    // modified flag unchanged.
    if (!GetFileFilter(u"SAS", kSaveFileKinds, path, File) || path.empty()) return false;
    if (!SaveTextFile(path, DTxt.wholeText(), {}, 0)) return false;
    File = path;
    // Clearing the flag means Form_QueryUnload no longer asks about this text.
    DTxt.setModified(false);
    return true;
}

bool TextFrm::Form_QueryUnload() {
    // A stop signal ends the program at once: nobody is there to answer.
    if (DTxt.isReadOnly() || !DTxt.isModified() || TerminateRequested()) return true;
    std::u16string question = GetText(u"SAVCH", u"The text in %1 has changed. Save the changes?", 2);
    // Only the first %1 is replaced. For a window titled notes the question reads: The text in
    // "notes" has changed. Save the changes?
    if (const size_t at = question.find(u"%1"); at != std::u16string::npos)
        question.replace(at, 2, u"\"" + windowTitle().toStdU16String() + u"\"");
    switch (ShowMsgBox(question, msgbox::kYes | msgbox::kNo | msgbox::kCancel, windowTitle().toStdU16String())) {
    case msgbox::kYes:
        // A save cancelled (the file dialog's cancel is error 6009, which says nothing) or
        // failed keeps the window and its text.
        try {
            return Save();
        } catch (...) {
            ShowHandledError();
            return false;
        }
    case msgbox::kNo: return true;
    default: return false;  // Cancel, or the box closed otherwise
    }
}

void TextFrm::SortLines() {
    // The engine sorts lines ended by CR LF; the text keeps its own line ends.
    std::u16string crlf = WithLineEnds(DTxt.wholeText(), u"\r\n");
    // The engine sorts its own buffer. SortText takes the pointer's address and may replace it, so
    // the result is read back through t.
    char16_t* t = LvTextAlloc(crlf.data(), static_cast<int32_t>(crlf.size()));
    if (t == nullptr) return;
    // On a nonzero result the editor text stays as it was; the buffer is freed in both cases.
    if (lv::SortText(&t) == 0 && t != nullptr) {
        const std::u16string sorted(t, static_cast<size_t>(LvTextLength(t)));
        DTxt.setWholeText(WithLineEnds(sorted, DTxt.lineEnd()));
    }
    LvTextFree(t);
    DTxt.Operation102(0, 0);
}

void TextFrm::Form_Unload() {
    unloaded_ = true;
    std::vector<TextFrm*>& all = windows();
    // The window is removed first, so all.back() below is always another window, the newest one
    // left because the constructor appends.
    std::erase(all, this);
    ProgramState& st = programState();
    // Every text window is slot 42; the slot stays with one still open, so that closing
    // one window does not unregister (and hide) the others.
    const bool ownsSlot = st.WindowTable[kTextWindowSlot].window == this;
    // Only the owner of the slot changes it. When the last window goes the slot is closed;
    // otherwise it is reopened for the newest remaining window.
    if (all.empty()) {
        if (ownsSlot) CloseForm(kTextSlotByte);
    } else if (ownsSlot) {
        OpenForm(kTextSlotByte, all.back(), 0, 0, kMinSize, kMinSize);
    }
    if (logView() == this) logView() = nullptr;
    // Run mode is reset, which also drops the stay-on-top mode 3 set for later loads.
    st.run.RunMode = 0;
}

void TextFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void TextFrm::closeEvent(QCloseEvent* event) {
    // A window already unloaded closes without asking again; a No from Form_QueryUnload ignores
    // the event and the window stays open.
    if (!unloaded_ && !Form_QueryUnload()) {
        event->ignore();
        return;
    }
    if (!unloaded_) Form_Unload();
    QWidget::closeEvent(event);
}

bool TextFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &DTxt && event->type() == QEvent::KeyPress) {
        const int32_t code = keyCommandOf(*static_cast<QKeyEvent*>(event));
        // Only keys that map to a code FCmd handles are consumed; the editor receives every other
        // key.
        if (code != 0 && FCmd(code)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MeasureText(std::u16string_view text, int32_t& width, int32_t& height) {
    const QFontMetrics fm(textFont());
    // The 2^20-pixel box with no wrap flag measures each line at full length, and newlines add
    // rows. Example: 80 × 32 pixels at 15 twips per pixel gives 1200 × 480.
    const QRect r = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, toQString(text));
    width = r.width() * twipsX();
    height = r.height() * twipsY();
}

void ShowTextWindowFor(const TextWindowRequest& r) {
    auto* w = new TextFrm;
    w->setWindowTitle(toQString(r.caption));
    w->File = r.folder;
    w->DTxt.setWholeText(r.text);
    // Set after setWholeText, which would otherwise count as an edit and trigger the save question
    // on close.
    w->DTxt.setModified(false);  // what the window was given is no edit of the user's
    if (LooksLikeScript(r.text)) w->DTxt.UseTimetableLexer();
    w->Form_Load();
    // The request is in twips. Example: left 1500 at 15 twips per pixel places the window at x
    // 100.
    DeferFormMove(r.left / twipsX(), r.top / twipsY(), r.width / twipsX(), r.height / twipsY(), w, kTextSlotByte);
    if (r.mode == kErrorLogMode) {
        logView() = w;
        w->DTxt.setReadOnly(true);
        // The index given is the last line's, clamped to 0 for an empty text.
        w->DTxt.Operation102(std::max(w->DTxt.lines() - 1, 0), 0);
    }
    if (r.mode == kModal || r.mode == kModalOverShow) {
        // With delete-on-close off, the window survives ShowModal's return and the explicit delete
        // below is its only deletion; otherwise closing would already have deleted it.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowModal(w);
        delete w;
        return;
    }
    w->show();
}

void AppendToLogView(const std::u16string& line) {
    TextFrm* w = logView();
    if (w == nullptr) return;
    // Each line gets the editor's own line end, so appended lines match the text's existing ends.
    w->DTxt.append(toQString(line + w->DTxt.lineEnd()));
    w->DTxt.Operation102(std::max(w->DTxt.lines() - 1, 0), 0);
}

}  // namespace yov
