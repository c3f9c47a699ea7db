/*
 * Starts the engine over the program's shared record and arrays, and answers its event callback.
 * OnEngineEvent first returns at once for a null record, allocation reports and long-work queries.
 * Every other record goes through dispatch: codes 1 to 44 become commands of the window in that
 * table slot, and the remaining codes go to the show, the menu, the frame step, Qt's event queue,
 * the error log or a message box. Any exception from dispatch is handled in contain and never
 * reaches the engine.
 */
#include "program/core/startup/engine_events.h"

#include <QCoreApplication>

#include <string>

#include "platform/codepage.h"
#include "platform/text.h"
#include "program/core/texts/error_log.h"
#include "program/core/texts/error_report.h"
#include "program/core/windows/form_members.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/state/program_state.h"
#include "program/core/windows/msgbox.h"
#include "program/core/texts/number_text.h"
#include "program/core/texts/program_error.h"
#include "program/core/startup/service_window.h"
#include "program/core/startup/terminate_signal.h"
#include "program/core/state/upper_calls.h"
#include "program/core/windows/utilities.h"
#include "program/core/state/show_parts.h"
#include "program/core/state/window_system.h"

namespace yov {

namespace {

// The error being handled, kept out of the engine: a stop already reported stops the show.
void contain() noexcept {
    // Any result of ShowHandledError other than kReported leaves the stop request as it was.
    if (ShowHandledError() == error_number::kReported) programState().run.StopRequest = 1;
}

void windowCommand(DllEventRec& r) {
    // Code is the slot number itself; dispatch calls this only for codes in kFirstSlot..kLastSlot.
    const WindowSlot& slot = programState().WindowTable[static_cast<size_t>(r.Code)];
    // A slot marked in use whose window pointer is null counts as not loaded as well.
    if (slot.inUse == 0 || slot.window == nullptr) {
        ShowMsgBox(u"Error: command for a not loaded window (" + decimal(r.Code) + u")", msgbox::kOk, kProgramTitle);
        return;
    }
    CallFCmd(slot.window, r.SubCode, r.Arg1, r.Arg2, r.Arg3, r.Arg4);
}

void dispatch(DllEventRec& r) {
    namespace ev = engine_event;
    // The slot range is tested before the switch, so slot codes never reach it.
    if (r.Code >= ev::kFirstSlot && r.Code <= ev::kLastSlot) {
        windowCommand(r);
        return;
    }
    switch (r.Code) {
    case ev::kShowCommand: showParts().keyCommand(r.SubCode, r.Arg1); break;
    case ev::kCloseShow: showParts().closeRequest(programState().run.StopRequest); break;
    case ev::kMenuCaption:
        // The UTF-8 temporary lives to the end of the full expression, so the pointer from c_str
        // stays valid during SetMenuTxt.
        lv::SetMenuTxt(plat::utf16ToUtf8(LookupText(LvTextString(r.Text1), LvTextString(r.Text2), 0)).c_str());
        break;
    case ev::kWait: frameStep(0); break;
    case ev::kPumpMessages: QCoreApplication::processEvents(); break;
    // Falls through: a message and a log line take the same path.
    case ev::kMessage:  // the engine's message for the user goes to the log
    case ev::kLogLine: WriteErrorLog(LvTextString(r.Text1)); break;
    case ev::kMessageBox: ShowMsgBox(LvTextString(r.Text1), msgbox::kOk, LvTextString(r.Text2), 0); break;
    // Codes not listed here are ignored and still answered with 0.
    default: break;
    }
}

}  // namespace

LvResult InitEngineOnProgramArrays(LvEventProc onEvent, LvRandomProc random) {
    ProgramState& st = programState();
    SharedArrays& a = st.Arrays;
    return lv::InitDLL(0, onEvent, random, &st.Shared, a.Stock.desc(), a.StockFiles.desc(), a.Authors.desc(),
                       a.LibInfos.desc(), a.Categories.desc(), a.Languages.desc(), a.LangTexts.desc(),
                       a.DescKeys.desc(), a.DescValues.desc(), a.DescTexts.desc());
}

void InitEngine() {
    // The window operations are handed over before InitDLL, and only when the window system
    // provides them.
    if (windowSystem().installWindowOps != nullptr) windowSystem().installWindowOps();
    // The engine's result is discarded: EngineStarted is set whatever InitDLL returned.
    InitEngineOnProgramArrays(OnEngineEvent, GetRandomIndex);
    serviceState().EngineStarted = true;
}

int32_t OnEngineEvent(DllEventRec* record) noexcept {
    // First, before anything is touched: the allocation reports come from any engine thread.
    if (record == nullptr || record->Code == engine_event::kAlloc || record->Code == engine_event::kFree) return 0;
    // Long work in the engine asks whether to go on: it stops when the program is ending.
    if (record->Code == engine_event::kLongWork) return TerminateRequested() ? 1 : 0;
    // The function is noexcept, so an exception escaping dispatch would end the process; the catch
    // stops it here.
    try {
        dispatch(*record);
    } catch (...) {
        contain();
    }
    return 0;
}

}  // namespace yov
