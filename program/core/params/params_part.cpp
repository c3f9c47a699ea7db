/*
 * Creates the parser first, then the table that holds a reference to it.
 */
#include "program/core/params/param_expr.h"
#include "program/core/params/param_table.h"
#include "program/core/params/params_part.h"

namespace yov {

ParamsPart::ParamsPart() {
    parser = std::make_unique<ParamParser>();
    table = std::make_unique<ParamTable>(*parser);
}
// Defaulted here, where both owned types are complete for their unique_ptr deleters.
ParamsPart::~ParamsPart() = default;

}  // namespace yov
