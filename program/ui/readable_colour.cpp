/*
 * Measures colours by relative luminance and contrast ratio, and uses these to pick a text colour
 * that reads on a given paper.
 */
#include "program/ui/readable_colour.h"

#include <algorithm>
#include <cmath>

namespace yov {

namespace {

// Each channel is linearised with the sRGB curve, then weighted: black gives 0 and white gives 1.
// Alpha is ignored.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 keeps the ratio finite: black on white gives (1 + 0.05) / (0 + 0.05) = 21, and a
    // colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor BlendColours(const QColor& from, const QColor& to, double part) {
    // Each channel is rounded after mixing: red 100 toward 200 at part 0.25 gives 125. The result
    // is always opaque.
    auto mix = [part](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * part)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

bool IsDarkPaper(const QColor& paper) { return luminance(paper) < 0.18; }

QColor ReadableOn(const QColor& wanted, const QColor& paper) {
    const QColor end = IsDarkPaper(paper) ? QColor(255, 255, 255) : QColor(0, 0, 0);
    // Eleven tries: step 0 is the wanted colour unchanged and step 10 is the end colour itself. If
    // none reaches the ratio, the end colour is returned anyway.
    for (int step = 0; step <= 10; ++step) {
        const QColor c = BlendColours(wanted, end, step / 10.0);
        if (ContrastRatio(c, paper) >= kReadableContrast) return c;
    }
    return end;
}

}  // namespace yov
