// What core/params keeps in the program object (program/core/state/program.h): the random draws of parameter expressions, the parameter parser and the parameter table.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class ParamDraws;
class ParamParser;
class ParamTable;

struct ParamsPart : PartRecord {
    ParamsPart();
    ~ParamsPart();

    Seam<ParamDraws> draws;
    std::unique_ptr<ParamParser> parser;
    std::unique_ptr<ParamTable> table;
};

}  // namespace yov
