#include "program/core/pictures/anim_wheel_state.h"

namespace yov {

namespace show_records_detail {
namespace {
// The program's own animation wheel, in force until a test puts fresh show records in place
// (FreshShowRecords, program/show/show_records.h).
AnimWheelState programWheel;
}  // namespace
AnimWheelState* currentWheel = &programWheel;
}  // namespace show_records_detail

}  // namespace yov
