// What a test's fresh program object (tests/program/main.cpp) does not cover: the records
// shared with the engine, which keep their addresses and are set back to a start's values, the
// canvases a test left with the engine, a service window a test left loaded and what it left
// for the event loop to delete. The test main makes one around every test, inside the test's
// program object.
#pragma once

namespace program_test {

// What the program object does not hold (fresh_program_state.cpp).
struct FreshShowFamilies;
FreshShowFamilies* MakeFreshShowFamilies();
void GiveBack(FreshShowFamilies* fresh);

class FreshProgramState {
public:
    FreshProgramState();
    ~FreshProgramState();
    FreshProgramState(const FreshProgramState&) = delete;
    FreshProgramState& operator=(const FreshProgramState&) = delete;

private:
    FreshShowFamilies* shows_;
};

}  // namespace program_test
