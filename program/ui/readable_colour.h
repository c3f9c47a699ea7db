// Colours that read on their background: a text colour the theme or the program wants is taken
// toward black or white until it stands out from its paper as body text must.
#pragma once

#include <QColor>

namespace yov {

// Body text reads on its background from a contrast ratio of 4.5 (as the web's accessibility
// guidelines count it, 1 to 21).
inline constexpr double kReadableContrast = 4.5;
double ContrastRatio(const QColor& a, const QColor& b);
// Whether the paper is a dark one, on which text is light.
bool IsDarkPaper(const QColor& paper);
// `from` moved toward `to` by `part` (0 to 1).
QColor BlendColours(const QColor& from, const QColor& to, double part);
// `wanted` where it reads on `paper`; else `wanted` blended toward black (on a light paper)
// or white (on a dark one) in tenths until it does.
QColor ReadableOn(const QColor& wanted, const QColor& paper);

}  // namespace yov
