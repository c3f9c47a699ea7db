/*
 * Builds one report from the pending error or a bare message, then logs it, asks the installed
 * message box and sets the stop request or raises ProgramError kReported, as the flag bits say.
 * The box text and the log text are built side by side. The log line stays on one line and also
 * carries the progress and handler codes. RaiseProgramError sends show-time messages through the
 * same report so that the log names the script place. ShowHandledError is the last stop for
 * handlers that must not throw.
 */
#include "program/core/texts/error_report.h"

#include <string>

#include "platform/text.h"
#include "program/core/texts/error_log.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/script_place.h"
#include "program/core/texts/message_box.h"
#include "program/core/texts/number_text.h"
#include "program/core/state/program_state.h"

namespace yov {

namespace {

constexpr int32_t kCancelBit = 0x80;
constexpr int32_t kShowRunning = 0x08;
constexpr int32_t kRaiseInShow = 0x3140000;  // message only, logged, no box, raised as 6016

}  // namespace

int32_t ReportError(int32_t position, std::u16string_view message, int32_t flags, std::u16string_view title) {
    return ReportError(currentPendingError(), position, message, flags, title);
}

int32_t ReportError(const PendingError& pending, int32_t position, std::u16string_view message, int32_t flags,
                    std::u16string_view title) {
    namespace rf = report_flag;
    ProgramState& st = programState();

    int32_t n = 0;
    std::u16string boxText;
    std::u16string logText;
    if ((flags & rf::kMessageOnly) == 0) {
        n = pending.number;
        std::u16string desc = pending.description;
        // Numbers that isProgramErrorNumber rejects carry their number in the text: n = 5 with
        // description "desc" gives "desc (error 5)".
        if (!isProgramErrorNumber(n)) desc += u" (error " + decimal(n) + u")";
        boxText = desc;
        logText = desc;
        // The box puts the extra message on its own line, while the log keeps one line joined by a
        // blank.
        if (!message.empty()) {
            boxText += u"\r\n";
            boxText += message;
            logText += u" ";
            logText += message;
        }
    } else {
        boxText = message;
        logText = message;
    }

    // With ProgressCode 3 and position 31017 the log text ends " (P=3 EH=31017)"; with position
    // only it ends " (EH=31017)"; with neither, nothing is added.
    if (position != 0 || st.run.ProgressCode != 0) {
        logText += u" (";
        if (st.run.ProgressCode != 0) {
            logText += u"P=" + decimal(st.run.ProgressCode);
            if (position != 0) logText += u" ";
        }
        if (position != 0) logText += u"EH=" + decimal(position);
        logText += u")";
    }

    // kReported means an inner handler already reported the error: no box is shown, and it is
    // logged only under kAlwaysLog.
    const bool reported = n == error_number::kReported;
    const int32_t style = flags & rf::kStyleMask;
    // Under DirectDraw, and in a full-screen or screen-saver show, nobody sees a box behind
    // the show: the message goes to the log instead and counts as cancelled.
    const bool showHidesBoxes =
        (st.run.RunFlags != 0 && (st.run.ShowMode == 1 || programState().road.ScreenSaverMode != 0));
    const bool noBox = st.run.BatchMode != 0 || showHidesBoxes;
    const bool logged = (!reported && (flags & rf::kLogUnlessReported) != 0) || (flags & rf::kAlwaysLog) != 0;
    // A box that is asked for but cannot be shown is logged instead, so the message still reaches
    // someone.
    if (logged || (!reported && style != 0 && noBox)) WriteErrorLog(logText);

    int32_t answer = 0;
    if (!reported && style != 0) {
        // Without a box the answer is kCancelBit, the same bit as msgbox::kCancel, so the cancel
        // flags act in batch mode and hidden shows as well.
        answer = noBox ? kCancelBit : ShowMsgBox(boxText, style, title);
        if ((answer & kCancelBit) != 0) {
            if ((flags & rf::kStopOnCancel) != 0) st.run.StopRequest = 1;
            // Throws before the kStopAfter check, so kStopAfter is not applied on this path.
            if ((flags & rf::kRaiseOnCancel) != 0) throw ProgramError(error_number::kReported, boxText);
        }
    }
    if ((flags & rf::kStopAfter) != 0) st.run.StopRequest = 1;
    // kStopAfter has been applied even when no box was shown.
    if ((flags & rf::kRaiseAfter) == 0) return answer;
    throw ProgramError(error_number::kReported, boxText);
}

std::u16string PlaceNotNamed(std::u16string_view errorText) {
    const ScriptPlace& place = scriptPlace();
    // Empty when no place is known or the text already names the file; if the key "IFI" has no
    // text, FormatText gives the file and line joined by a blank.
    if (!place.known() || errorText.find(place.File) != std::u16string_view::npos) return {};
    return u" " + FormatText(u"IFI", {FormatArg(place.File), FormatArg(place.Line)});
}

void RaiseProgramError(std::u16string_view message) {
    if ((programState().run.RunFlags & kShowRunning) != 0) {
        // Logged here, before the handler that knows the script line sees it: the message
        // names the line itself.
        ReportError(PendingError{}, 0, std::u16string(message) + PlaceNotNamed(message), kRaiseInShow, u"");
    }
    // While a show runs, the report above has the kRaiseAfter bit and raises kReported itself, so
    // this line is reached only outside a show.
    throw ProgramError(error_number::kMessage, std::u16string(message));
}

int32_t ShowHandledError() noexcept {
    int32_t n = 0;
    try {
        const PendingError e = currentPendingError();
        n = e.number;
        // Errors already reported, and kNotMine errors, return their number without a box.
        if (n == error_number::kReported || n == error_number::kNotMine) return n;
        ShowMsgBox(u"Error (" + decimal(n) + u") " + e.description, msgbox::kOk, u"");
    } catch (...) {
        // A message that cannot be shown is dropped: nothing may travel on.
    }
    return n;
}

}  // namespace yov
