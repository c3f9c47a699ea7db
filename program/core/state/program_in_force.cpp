/*
 * Swaps the program in force for an InForce guard's lifetime and restores the previous one when
 * the guard ends, so guards nest.
 */
#include "program/core/state/program.h"

#include <utility>

namespace yov {

namespace detail {
Program* programInForce = nullptr;
}  // namespace detail

Program::InForce::InForce(Program* program) : previous(std::exchange(detail::programInForce, program)) {}
Program::InForce::~InForce() { detail::programInForce = previous; }

}  // namespace yov
