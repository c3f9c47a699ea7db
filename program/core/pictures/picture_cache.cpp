/*
 * Opens the engine's picture cache with the scene's cache mode and file, then applies the colour
 * translation setting. Only cache modes 2 and above show progress. A non-zero result from
 * openCache is shown to the user, and colour translation is still applied after it.
 */
#include "program/core/pictures/picture_cache.h"

#include <algorithm>

#include "program/core/binding/engine_binding.h"
#include "program/core/binding/engine_calls.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/number_text.h"
#include "program/core/texts/message_box.h"
#include "program/core/windows/progress.h"

namespace yov {

void OpenPictureCache() {
    ProgramState& st = programState();
    const bool cacheFile = st.scene.CacheMode >= 2;
    if (cacheFile) progressDisplay().BeginProgress(GetText(u"LCAC", u"", kTextStemOnly));
    const int32_t r = engine_calls::openCache(st.scene.CacheMode, st.scene.CacheFile);
    if (r != 0) ShowMsgBox(u"OpenCache Error " + decimal(r), msgbox::kOk, u"");
    ApplyColorTranslation();
    if (cacheFile) progressDisplay().EndProgress();
}

std::array<uint8_t, 256> ReducedColourTable() {
    std::array<uint8_t, 256> t{};
    // Index 0 maps to 0 and every other index i maps to the larger of i and 128; for example, 5
    // becomes 128 and 200 stays 200.
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i == 0 ? 0 : std::max(i, 128));
    return t;
}

void ApplyColorTranslation() {
    const uint8_t mode = programState().settings.ColTrans;
    // Only mode 3 installs the table, the same one for all three channels; every mode is passed on
    // to SetXColMethod.
    if (mode == 3) {
        const std::array<uint8_t, 256> t = ReducedColourTable();
        lv::SetXColor(t.data(), t.data(), t.data());
    }
    lv::SetXColMethod(mode, 64, 64, 64);
}

}  // namespace yov
