// How readable a control's text is as its window draws it: the contrast ratio (1 to 21, as the
// web's accessibility guidelines count it) between the colour behind the text and the colour
// of its strokes, both read from the window's own picture. And a dark theme's palette to draw
// it under.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace contrast_test {

inline double Luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The colour most of the area has is the one behind its text; the pixel farthest from it in
// luminance is the text's.
inline double ContrastIn(const QImage& picture, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000u];
    if (counts.empty()) return 1;
    const QRgb behind = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first;
    double farthest = Luminance(behind);
    for (const auto& [colour, n] : counts) {
        if (std::abs(Luminance(colour) - Luminance(behind)) > std::abs(farthest - Luminance(behind)))
            farthest = Luminance(colour);
    }
    const double lighter = std::max(farthest, Luminance(behind));
    const double darker = std::min(farthest, Luminance(behind));
    return (lighter + 0.05) / (darker + 0.05);
}

// The same for a control's text, read from the window's own picture.
inline double DrawnTextContrast(QWidget* window, const QWidget* control) {
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    const QImage picture = window->grab(area).toImage();
    return ContrastIn(picture, picture.rect());
}

// A dark desktop theme's colours for the whole application while it lives.
class DarkPalette {
public:
    // `link` is the theme's link colour: a theme may leave Qt's own (#308CC6), which on its
    // dark grey reads at 3.5 to 1.
    explicit DarkPalette(QColor link = QColor(138, 180, 248), QColor window = QColor(53, 53, 53))
        : saved_(QApplication::palette()) {
        QPalette p;
        const QColor base(45, 45, 45), text(238, 238, 236);
        for (auto role : {QPalette::Window, QPalette::Button}) p.setColor(role, window);
        for (auto role : {QPalette::Base, QPalette::AlternateBase}) p.setColor(role, base);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            p.setColor(role, text);
        p.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
        p.setColor(QPalette::Link, link);
        p.setColor(QPalette::Highlight, QColor(21, 83, 158));
        QApplication::setPalette(p);
    }
    ~DarkPalette() { QApplication::setPalette(saved_); }
    DarkPalette(const DarkPalette&) = delete;
    DarkPalette& operator=(const DarkPalette&) = delete;

private:
    QPalette saved_;
};

}  // namespace contrast_test
