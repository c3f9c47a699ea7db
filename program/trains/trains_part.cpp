#include "program/trains/movement_modes.h"
#include "program/trains/train_picture.h"
#include "program/trains/trains_part.h"

namespace yov {

TrainsPart::TrainsPart() = default;
TrainsPart::~TrainsPart() = default;

}  // namespace yov
