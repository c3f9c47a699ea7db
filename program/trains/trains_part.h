// What trains keeps in the Program (program/core/state/program.h): the builders of a train's units and the sources of its pictures.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class TrainPictureSources;
class UnitBuilders;

struct TrainsPart {
    TrainsPart();
    ~TrainsPart();
    TrainsPart(const TrainsPart&) = delete;
    TrainsPart& operator=(const TrainsPart&) = delete;

    Seam<UnitBuilders> builders;
    Seam<TrainPictureSources> pictureSources;
};

}  // namespace yov
