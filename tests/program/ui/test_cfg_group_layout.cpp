// The settings dialog's pages as the real widgets lay them out under the offscreen platform,
// with the engine's menu bar and display modes, at its smallest size and larger: no control
// overlaps another or leaves its page, every control of a framed group stays inside the frame
// line the group draws and below its caption, no option or check box is cut below the size its
// style asks for (a mark cut to a line of text touches its neighbours), and a combo box shows
// each of its items whole. Rectangles, and for a group what it draws at the screen's scale: they
// hold at any scale factor (ctest runs them at 125 %, 150 % and 200 % too).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cfg_dialog_fixture.h"
#include "program/dialogs/cfg_layout.h"
#include "program/stock_data/stock_loading.h"
#include "program/ui/cfg_frm.h"

namespace {

std::string nameOf(const QWidget* w) {
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
    if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    text.remove(QLatin1Char('&'));
    return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

std::string rectText(const QRect& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + " x " +
           std::to_string(r.height()) + ")";
}

// What a framed group shows inside its frame, measured on what it draws rather than on the
// style's word for it: the group drawn alone (its frame line and caption, without its
// controls) on its window's colour at the screen's scale, and the pixels its middle reaches
// without crossing anything drawn. A control may cover only those: none of the line, the
// caption, or the outside.
class FrameInside {
public:
    explicit FrameInside(const QGroupBox* g) : scale_(g->devicePixelRatioF()) {
        drawn_ = QImage((QSizeF(g->size()) * scale_).toSize(), QImage::Format_RGB32);
        drawn_.setDevicePixelRatio(scale_);
        drawn_.fill(g->palette().color(QPalette::Window));
        const_cast<QGroupBox*>(g)->render(&drawn_, QPoint(), QRegion(), QWidget::RenderFlags());
        inside_.assign(static_cast<size_t>(drawn_.width()) * drawn_.height(), false);
        // Filled from the middle across the pixels of about the middle's colour: a style may
        // shade the inside, and at a fractional scale a faint seam of its shading, a few
        // levels darker, runs across it; the line and the caption stop the fill.
        const QPoint middle(drawn_.width() / 2, drawn_.height() / 2);
        const QRgb paper = drawn_.pixel(middle);
        const auto unseen = [paper](QRgb c) {
            constexpr int kSeen = 8;  // of 255 in a channel
            return std::abs(qRed(c) - qRed(paper)) <= kSeen && std::abs(qGreen(c) - qGreen(paper)) <= kSeen &&
                   std::abs(qBlue(c) - qBlue(paper)) <= kSeen;
        };
        std::vector<QPoint> todo{middle};
        inside_[index(middle)] = true;
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            bounds_ |= QRect(p, QSize(1, 1));
            for (const QPoint next : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
                if (!drawn_.rect().contains(next) || inside_[index(next)] || !unseen(drawn_.pixel(next))) continue;
                inside_[index(next)] = true;
                todo.push_back(next);
            }
        }
    }
    // Whether the line closes the inside: an open one lets the fill out to the group's edge.
    bool closed() const { return drawn_.rect().adjusted(1, 1, -1, -1).contains(bounds_); }
    // Whether every pixel the control covers lies inside.
    bool holds(const QRect& control) const {
        const QRect px = scaledBy(control, scale_).toAlignedRect();
        if (!drawn_.rect().contains(px)) return false;
        for (int y = px.top(); y <= px.bottom(); ++y) {
            for (int x = px.left(); x <= px.right(); ++x) {
                if (!inside_[index(QPoint(x, y))]) return false;
            }
        }
        return true;
    }
    // The inside's bounds, in the group's coordinates.
    QRect bounds() const { return scaledBy(bounds_, 1 / scale_).toAlignedRect(); }

private:
    static QRectF scaledBy(const QRectF& r, qreal factor) { return QRectF(r.topLeft() * factor, r.size() * factor); }
    size_t index(const QPoint& p) const { return static_cast<size_t>(p.y()) * drawn_.width() + p.x(); }

    qreal scale_;
    QImage drawn_;
    std::vector<bool> inside_;
    QRect bounds_;
};

// Where a combo box shows its item's text.
int textRoomOf(const QComboBox* c) {
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.editable = c->isEditable();
    return c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width();
}

// The faults of one container's visible children, and of every framed group inside it.
void collectFaults(const QWidget* container, std::vector<std::string>& faults) {
    std::vector<const QWidget*> shown;
    for (const QObject* o : container->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (w != nullptr && !w->isHidden() && !w->isWindow()) shown.push_back(w);
    }
    const auto* group = qobject_cast<const QGroupBox*>(container);
    std::optional<FrameInside> inside;
    if (group != nullptr) {
        inside.emplace(group);
        if (!inside->closed()) faults.push_back("the frame of " + nameOf(group) + " does not close");
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        const QWidget* a = shown[i];
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (a->geometry().intersects(shown[j]->geometry()))
                faults.push_back(nameOf(a) + " " + rectText(a->geometry()) + " overlaps " + nameOf(shown[j]) + " " +
                                 rectText(shown[j]->geometry()));
        }
        if (!container->rect().contains(a->geometry()))
            faults.push_back(nameOf(a) + " " + rectText(a->geometry()) + " runs past " + nameOf(container) + " " +
                             rectText(container->rect()));
        if (const auto* combo = qobject_cast<const QComboBox*>(a); combo != nullptr && !combo->isEditable()) {
            for (int i = 0; i < combo->count(); ++i) {
                const int needed = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
                if (needed > textRoomOf(combo))
                    faults.push_back(nameOf(a) + " cuts \"" + combo->itemText(i).toStdString() +
                                     "\": " + std::to_string(needed) + " wide in " + std::to_string(textRoomOf(combo)));
            }
        }
        if (inside && !inside->holds(a->geometry()))
            faults.push_back(nameOf(a) + " " + rectText(a->geometry()) + " covers the frame or caption of " +
                             nameOf(group) + ", inside " + rectText(inside->bounds()));
        if (qobject_cast<const QRadioButton*>(a) != nullptr || qobject_cast<const QCheckBox*>(a) != nullptr) {
            const QSize wanted = a->sizeHint();
            if (a->width() < wanted.width() || a->height() < wanted.height())
                faults.push_back(nameOf(a) + " " + rectText(a->geometry()) + " is cut below its " +
                                 std::to_string(wanted.width()) + " x " + std::to_string(wanted.height()));
        }
        if (qobject_cast<const QGroupBox*>(a) != nullptr) collectFaults(a, faults);
    }
}

class CfgGroupLayout : public cfg_test::CfgDialogTest {
protected:
    void SetUp() override {
        CfgDialogTest::SetUp();
        yov::WireSettingsDialog();
        script_ = makeFile("scenes/Night.ttt");
        stock_ = makeFile("stock/Cars.stk", "CAR;;G;;car.gif\n");
        writeSettings("\"Conf01\"=\"@SCRIPT@\"\n\"Stock01\"=\"@STOCK@\"\n");
    }

    // The faults of every page at the window's current size.
    std::vector<std::string> pageFaults(yov::CfgFrm* cfg) {
        std::vector<std::string> faults;
        const struct {
            int tab;
            QWidget* page;
        } pages[] = {{0, cfg->FFrm}, {1, cfg->WFrm}, {2, cfg->WFrm}};
        for (const auto& p : pages) {
            selectTab(cfg, p.tab);
            std::vector<std::string> found;
            collectFaults(p.page, found);
            for (const std::string& f : found) faults.push_back(cfg->Tab1->tabText(p.tab).toStdString() + ": " + f);
        }
        return faults;
    }
};

TEST_F(CfgGroupLayout, NoControlOverlapsAnotherOrItsFrame) {
    yov::CfgFrm* cfg = openWithEngine();
    ASSERT_NE(cfg, nullptr);
    const yov::CaptionWidths& w = cfg->captionWidths();
    // The display-mode combos are filled while the desktop's mode is not kept.
    selectTab(cfg, 1);
    ASSERT_TRUE(cfg->ChkAct->isVisible());
    if (cfg->ChkAct->isChecked()) cfg->ChkAct->click();
    runFor(30);
    ASSERT_GT(cfg->ModeCombo[1]->count(), 0) << "the colour depths";
    const struct {
        const char* name;
        int width;
        int height;
    } sizes[] = {{"smallest", w.MinDialogWidth, w.MinDialogHeight}, {"800 x 600", 800, 600}, {"1200 x 900", 1200, 900}};
    for (const auto& s : sizes) {
        cfg->resize(s.width, s.height);
        runFor(30);
        for (const std::string& f : pageFaults(cfg)) ADD_FAILURE() << s.name << ": " << f;
    }
    keepPicture(cfg, "cfg_groups.png");
    endWithEngine();
}

// The frame's measure on a group of its own: a control on the caption or the line is seen, one
// inside is not, at the screen's scale.
TEST_F(CfgGroupLayout, AControlOnTheCaptionOrTheLineIsSeen) {
    QWidget page;
    page.resize(300, 200);
    auto* group = new QGroupBox(QStringLiteral("Cache"), &page);
    group->setGeometry(10, 10, 200, 120);
    auto* control = new QCheckBox(QStringLiteral("Use"), group);
    control->resize(control->sizeHint());
    const struct {
        const char* name;
        QPoint at;
        bool seen;
    } cases[] = {{"on the caption", {4, 0}, true},
                 {"on the left line", {0, 60}, true},
                 {"on the bottom line", {60, 120 - control->height()}, true},
                 {"inside", {60, 50}, false}};
    for (const auto& c : cases) {
        control->move(c.at);
        std::vector<std::string> faults;
        collectFaults(group, faults);
        EXPECT_EQ(faults.size(), c.seen ? 1u : 0u) << c.name << (faults.empty() ? "" : ": " + faults.front());
    }
}

}  // namespace
