// The program object of a whole run, for the fuzz targets and benchmarks that run the program's
// code without a main of the program's: made before their main and ended after it.
#include "program/core/state/program.h"

namespace {

const yov::Program runProgram;

}  // namespace
