// What a test's fresh program object (tests/program/main.cpp) does not cover: the records
// shared with the engine, which keep their addresses and are set back to a start's values, the
// canvases a test left with the engine and what it left for the event loop to delete. The
// windows a test left (the service window, the kept small windows, the text windows, ...) go
// with its program object. The test main makes one around every test, inside the test's
// program object.
#pragma once

namespace program_test {

class FreshProgramState {
public:
    FreshProgramState();
    ~FreshProgramState();
    FreshProgramState(const FreshProgramState&) = delete;
    FreshProgramState& operator=(const FreshProgramState&) = delete;
};

}  // namespace program_test
