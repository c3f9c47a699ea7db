// Lines per second of the timetable reader over a large generated script with macros,
// conditionals, comments, strings and continuations.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/engine_state.h"
#include "lumvatek/exports.h"
#include "lumvatek/shared.h"

namespace {

// Three macro definitions, then `lines` lines that cycle through eight kinds by i % 8; case 4 adds
// a continued second line, so the text has more newlines than `lines`.
std::u16string GenerateScript(int lines) {
    std::string s =
        "%DEF(LOCO=BR101)\n"
        "%*DEF(TRAIN(loco,cars)=%loco;,%cars;*(A|B|2:C)[MAXIMAGE:12])\n"
        "%*DEF(WAGONS(n)={LONG?%n;?2})\n";
    for (int i = 0; i < lines; ++i) {
        switch (i % 8) {
        case 0: s += "# generated comment line " + std::to_string(i) + "\n"; break;
        case 1: s += "$SECT Section" + std::to_string(i) + " /* inline comment */\n"; break;
        case 2: s += "  TRAIN=%TRAIN(%LOCO,%WAGONS(6));  SPEED=80 \n"; break;
        case 3: s += "{NIGHT?LIGHTS=1?LIGHTS=0} {LONG&&!NIGHT?EXTRA=1}\n"; break;
        case 4: s += "TEXT=\"quoted /* not a comment */ {not a condition}\" \\\n    NEXT=2\n"; break;
        case 5: s += "{(SPEED_LIMIT*3)/2>=120||NIGHT?FAST=1?SLOW=1}\n"; break;
        case 6: s += "$INFO free text with % and {braces}\n"; break;
        default: s += "PATH=1,2,3,4;DELAY=10;COUNT=%WAGONS(3);\n"; break;
        }
    }
    std::u16string u;
    u.reserve(s.size());
    // Each byte is widened to one UTF-16 unit, which is correct for the ASCII text built above.
    for (unsigned char c : s) u += static_cast<char16_t>(c);
    return u;
}

// The name is passed as engine-allocated text and freed right after the call.
void SetOption(const char16_t* name, int32_t value) {
    char16_t* n = LvTextAlloc(std::u16string(name));
    SetTtOption(n, value);
    LvTextFree(n);
}

void BM_ReadScript(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    char16_t* text = LvTextAlloc(GenerateScript(lines));
    // A 1024-unit buffer that GetTtLine writes each line into.
    char16_t* buffer = LvTextAlloc(std::u16string(1024, u' '));
    SharedState shared;
    // The reader runs on bound shared state; the binding is undone after the loop, before the
    // texts are freed.
    lvk::BindShared(&shared, nullptr);
    int64_t total = 0;
    for (auto _ : state) {
        // Each pass starts a fresh read and sets its options before opening the in-memory text.
        InitTtRead();
        SetOption(u"NIGHT", 1);
        SetOption(u"LONG", 1);
        SetOption(u"SPEED_LIMIT", 100);
        OpenTtFile("bench", 0, text);
        int32_t value, line;
        while (GetTtLine(buffer, &value, &line) >= 0) ++total;
        FinishTtRead();
    }
    state.SetItemsProcessed(total);
    state.SetLabel("lines");
    lvk::BindShared(nullptr, nullptr);
    LvTextFree(buffer);
    LvTextFree(text);
}
// 20,000 generated lines.
BENCHMARK(BM_ReadScript)->Arg(20000);

// A fan-out of a few hundred bytes: a macro of references to an empty macro that defines
// more macros each time it is used and uses itself. Its refusal should cost milliseconds,
// as a script of its size reads.
std::u16string FanOutScript(int references) {
    // `references` copies of "%E;"; e.g. 150 copies make 450 characters, and the full text repeats
    // them six times.
    std::string refs;
    for (int i = 0; i < references; ++i) refs += "%E;";
    const std::string s = "%DEF(E=)\n%*DEF(M=" + refs + "%*DEF(A=%Ax)" + refs + "\n{1?%A}\n%*DEF(B=;" + refs + "%B;)" +
                          refs + "\n%M;)\n%M;\n";
    return std::u16string(s.begin(), s.end());
}

void BM_RefuseMacroFanOut(benchmark::State& state) {
    char16_t* text = LvTextAlloc(FanOutScript(static_cast<int>(state.range(0))));
    char16_t* buffer = LvTextAlloc(std::u16string(1024, u' '));
    SharedState shared;
    lvk::BindShared(&shared, nullptr);
    int32_t result = 0;
    for (auto _ : state) {
        InitTtRead();
        OpenTtFile("fanout", 0, text);
        int32_t value, line;
        // Reads until a negative result, which stays in `result` for the label.
        while ((result = GetTtLine(buffer, &value, &line)) >= 0) {}
        FinishTtRead();
    }
    // The label shows how the last read ended.
    state.SetLabel("ended with " + std::to_string(result));
    lvk::BindShared(nullptr, nullptr);
    LvTextFree(buffer);
    LvTextFree(text);
}
// 150 references per copy.
BENCHMARK(BM_RefuseMacroFanOut)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
