#include "program/core/windows/option_groups.h"

#include <QPointer>
#include <QRadioButton>
#include <QWidget>

namespace yov {

namespace {

constexpr const char* kWatched = "yovOptionGroupWatched";

// The options of a group that Tab does not stop on stay reachable by a click and, from the
// chosen one, by the arrow keys (Qt moves among a group's options whatever their focus policy).
void followChoice(QWidget* group) {
    QList<QRadioButton*> options;
    for (QRadioButton* b : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (b->autoExclusive()) options.append(b);
    if (options.isEmpty()) return;
    QRadioButton* stop = options.front();
    for (QRadioButton* b : options)
        if (b->isChecked()) stop = b;
    for (QRadioButton* b : options) b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

void TabToChosenOptions(QWidget* window) {
    if (window == nullptr) return;
    for (QRadioButton* b : window->findChildren<QRadioButton*>()) {
        QWidget* group = b->parentWidget();
        if (group == nullptr) continue;
        if (!b->property(kWatched).toBool()) {
            b->setProperty(kWatched, true);
            QPointer<QWidget> watched(group);
            QObject::connect(b, &QAbstractButton::toggled, b, [watched] {
                if (watched) followChoice(watched);
            });
        }
        followChoice(group);
    }
}

}  // namespace yov
