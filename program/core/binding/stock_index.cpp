#include "program/core/binding/stock_index.h"

#include <string>

#include "platform/text.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/binding/engine_text.h"
#include "program/core/state/program_state.h"

namespace yov {

namespace {

constexpr size_t kMaxStockName = 128;

}  // namespace

void EnsureStockIndex() {
    ProgramState& ms = programState();
    if (ms.scene.StockIndexBuilt) return;
    ProgramState& st = programState();
    lv::PrepareLookStock(st.Arrays.Stock.desc(), st.Shared.StockCount);
    // A stop cuts the sort short and leaves no index: not built, should anything ask again.
    // The sort asks the program whether to go on (the engine's long-work event), which takes
    // a waiting signal and sets EndRequest.
    ms.scene.StockIndexBuilt = ms.run.EndRequest == 0;
}

int32_t FindStockEntry(std::u16string_view name) {
    const std::u16string u = plat::ucase(name);
    EnsureStockIndex();
    if (u.size() > kMaxStockName) return 0;
    const EngineText engineName(u);
    const int32_t i = lv::LookStockIdx(engineName.get());
    const SharedArrays& a = programState().Arrays;
    if (i <= 0 || !a.Stock.has(i)) return 0;
    const std::u16string& found = a.Stock[i].Name;
    if (found == u) return i;
    // A variant of the name: the name, a tilde and a suffix.
    if (found.size() > u.size() && found.compare(0, u.size(), u) == 0 && found[u.size()] == u'~') return i;
    return 0;
}

}  // namespace yov
