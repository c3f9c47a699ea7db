// What trains keeps in the program object (program/core/state/program.h): the train being started, the line readers, the train pictures and their build, the clip span, the area templates, the builders of a train's units and the sources of its pictures, and the show's run queue, train table and section table, and the trains' notes logged once a run.
#pragma once

#include <set>
#include <string>

#include "program/core/state/program.h"

namespace yov {

struct TrainStartState;
class LineReaders;
struct TrainPictureTable;
struct TrainBuildState;
struct ClipSpan;
struct AreaTemplates;
class UnitBuilders;
class TrainPictureSources;
struct RunQueue;
struct TrainTable;
struct SectTableState;

struct TrainsPart : PartRecord {
    TrainsPart();
    ~TrainsPart();

    std::unique_ptr<TrainStartState> start;
    std::unique_ptr<LineReaders> lineReaders;
    std::unique_ptr<TrainPictureTable> pictures;
    std::unique_ptr<TrainBuildState> build;
    std::unique_ptr<ClipSpan> clipSpan;
    std::unique_ptr<AreaTemplates> areaTemplates;
    Seam<UnitBuilders> builders;
    Seam<TrainPictureSources> pictureSources;
    Seam<RunQueue> queue;
    Seam<TrainTable> trains;
    Seam<SectTableState> sections;
    bool vehicleCutLogged = false;
    std::set<std::string> notAFileSaid;  // picture files logged as no regular file
};

}  // namespace yov
