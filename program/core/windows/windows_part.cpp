/*
 * Creates the random generator and the FormMemberTable, ModalLoops and KeptWindows objects that
 * WindowsPart owns through unique_ptr.
 */
#include "platform/random.h"
#include "program/core/texts/message_box.h"
#include "program/core/windows/file_dialog.h"
#include "program/core/windows/form_member_table.h"
#include "program/core/windows/kept_windows.h"
#include "program/core/windows/modal_loops.h"
#include "program/core/windows/msgbox.h"
#include "program/core/windows/shell_open.h"
#include "program/core/windows/windows_part.h"

namespace yov {

WindowsPart::WindowsPart() {
    random = std::make_unique<plat::Random>();
    formMembers = std::make_unique<FormMemberTable>();
    modalLoops = std::make_unique<ModalLoops>();
    kept = std::make_unique<KeptWindows>();
}
// The destructor is defaulted here, where the included headers make the owned types complete, so
// the unique_ptr members can delete them.
WindowsPart::~WindowsPart() = default;

}  // namespace yov
