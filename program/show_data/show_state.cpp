#include "program/show_data/show_state.h"

#include "program/show_data/display_state.h"

namespace yov {

namespace show_records_detail {
namespace {
// The program's own show state, with the display's record, in force until a test puts fresh
// show records in place (FreshShowRecords, program/show/show_records.h).
ShowState programShow;
}  // namespace
ShowState* currentShow = &programShow;
DisplayState* currentDisplay = &programShow.Display;
}  // namespace show_records_detail

}  // namespace yov
