#include "program/core/params/param_expr.h"
#include "program/core/params/params_part.h"

namespace yov {

ParamsPart::ParamsPart() = default;
ParamsPart::~ParamsPart() = default;

}  // namespace yov
