// The program object: everything the program keeps while it runs, in one place. `main` makes
// one before anything reads the program's state and it lives until `main` returns; a test
// makes a fresh one, so it starts where the program starts and leaves nothing behind.
//
// Each folder of the program that keeps state gives one record of its own (`<folder>_part.h`),
// which the Program holds in a HeldPart (part_record.h): this header names those records without
// seeing them, so the state below knows nothing of the layers above. The Program is made and
// ended in program/program.cpp, the one file that sees every folder's record.
//
// Code reaches the Program in force through `program()`; the accessors of the records
// (programState(), showParts(), ...) are views onto it. Main thread only.
#pragma once

#include <memory>

#include "program/core/state/installed.h"
#include "program/core/state/part_record.h"

namespace yov {

struct ProgramState;
class ProgramClock;
class ShowParts;
class WindowParts;
class StartupParts;
struct UpperCalls;
struct CoreState;
struct WindowSystem;
struct TextsPart;
struct WindowsPart;
struct PicturesPart;
struct ParamsPart;
struct StartupPart;
struct StockDataPart;
struct ScenePart;
struct ShowDataPart;
struct TrainsPart;
struct ShowPart;
struct StockBrowserPart;
struct DialogsPart;
struct UiPart;

class Program {
    // Made first and ended last: the Program is in force from before its first record is made
    // until after its last one has ended, and then the one before it is again.
    struct InForce {
        explicit InForce(Program* program);
        ~InForce();
        InForce(const InForce&) = delete;
        InForce& operator=(const InForce&) = delete;
        Program* previous;
    } inForce_;

public:
    // Makes its records in the order they are declared, lowest layer first; a folder's record
    // may read those of the layers below while it is made. Ends them in the reverse order.
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The records of the program's state and what the core asks of the layers above it.
    Seam<ProgramState> state;
    Seam<ProgramClock> clock;
    Seam<ShowParts> showParts;
    Seam<WindowParts> windowParts;
    Seam<StartupParts> startupParts;
    Seam<UpperCalls> upperCalls;
    std::unique_ptr<CoreState> core;
    std::unique_ptr<WindowSystem> windowSystem;

    // The records of the layers above, in their order.
    HeldPart<TextsPart> texts;
    HeldPart<WindowsPart> windows;
    HeldPart<PicturesPart> pictures;
    HeldPart<ParamsPart> params;
    HeldPart<StartupPart> startup;
    HeldPart<StockDataPart> stockData;
    HeldPart<ScenePart> scene;
    HeldPart<ShowDataPart> showData;
    HeldPart<TrainsPart> trains;
    HeldPart<ShowPart> show;
    HeldPart<StockBrowserPart> stock;
    HeldPart<DialogsPart> dialogs;
    HeldPart<UiPart> ui;
};

namespace detail {
// The Program in force: the one pointer through which the program reaches its state.
extern Program* programInForce;
}  // namespace detail

inline Program& program() { return *detail::programInForce; }

}  // namespace yov
