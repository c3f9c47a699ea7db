/*
 * Helpers that many windows share: measuring caption and text widths in pixels, finding the
 * largest value of an array, drawing the program-wide random index and looking up menu tool tips.
 * The results held as doubles are turned into int32 by plat::clampToInt32. programRandom reads the
 * generator held by the windows part of program().
 */
#include "program/core/windows/utilities.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QWidget>

#include <cmath>

#include "platform/numbers.h"
#include "program/core/binding/engine_calls.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/localize.h"
#include "program/core/texts/qt_text.h"
#include "program/core/windows/windows_part.h"

namespace yov {

namespace {
constexpr int32_t kLastMenuId = 16384;
}  // namespace

int32_t GetMaxCaptionWidth(std::span<QWidget* const> controls) {
    return GetMaxCaptionWidth(controls, QApplication::font());
}

int32_t GetMaxCaptionWidth(std::span<QWidget* const> controls, const QFont& font) {
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (QWidget* control : controls) {
        // Null entries are skipped, and a control without a caption counts as width 0.
        if (control == nullptr) continue;
        const std::u16string caption = controlCaption(control).value_or(std::u16string());
        widest = std::max(widest, metrics.horizontalAdvance(toQString(caption)));
    }
    return plat::clampToInt32(widest);
}

int32_t GetMaxArrayValue(std::span<const double> values) {
    double largest = 0;
    for (double v : values) {
        if (v > largest) largest = v;
    }
    return plat::clampToInt32(largest);
}

plat::Random& programRandom() { return *program().windows->random; }

int32_t GetRandomIndex(int32_t n, int32_t /*callSite*/) noexcept { return programRandom().nextIndex(n); }

int32_t GetTabbedTextWidth(const QFont& font, std::u16string_view text, int32_t& height) {
    const QFontMetricsF metrics(font);
    const double tab = 8 * metrics.averageCharWidth();
    double x = 0;
    size_t start = 0;
    // The condition `start <= size` lets a text that ends in a tab still measure its empty last
    // segment. The loop stops when find returns npos, which is clamped to the size.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(u'\t', start), text.size());
        x += metrics.horizontalAdvance(toQString(text.substr(start, end - start)));
        if (end == text.size()) break;
        // Each tab moves x to the next multiple of tab. With tab 48, x 50 becomes 96, and x
        // exactly 48 also becomes 96, so a tab always moves right.
        if (tab > 0) x = (std::floor(x / tab) + 1) * tab;
        start = end + 1;
    }
    height = static_cast<int32_t>(std::ceil(metrics.height()));
    return static_cast<int32_t>(std::ceil(x));
}

std::u16string GetMenuTip(int32_t identifier) {
    // Identifiers outside 0..kLastMenuId, and items whose menu key is empty, give an empty tip.
    if (identifier < 0 || identifier > kLastMenuId) return {};
    const std::u16string key = engine_calls::menuKey(identifier);
    if (key.empty()) return {};
    return GetText(key + u"_TIP", u"", kTextStemOnly);
}

}  // namespace yov
