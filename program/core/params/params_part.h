// What core/params keeps in the Program (program/core/state/program.h): the random draws of parameter expressions.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class ParamDraws;

struct ParamsPart {
    ParamsPart();
    ~ParamsPart();
    ParamsPart(const ParamsPart&) = delete;
    ParamsPart& operator=(const ParamsPart&) = delete;

    Seam<ParamDraws> draws;
};

}  // namespace yov
