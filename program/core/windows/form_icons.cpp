/*
 * Gives windows their icons and picture boxes their images, trying a user setting first and a
 * built-in resource file next, and moves or resizes forms. A window's setting "<slot>I" holds
 * either a number naming a built-in icon or a file path; a picture box's setting "<n>PPic" holds a
 * file path. Resource files are looked up by number under several extensions, and the first that
 * loads is used.
 */
#include "program/core/windows/form_icons.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>

#include "platform/codepage.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "program/core/settings/settings.h"
#include "program/core/state/program_resources.h"

namespace yov {

namespace {

constexpr int kFirstFormIcon = 100;
constexpr int kFirstPictureBitmap = 300;
constexpr int kWindowTableSlots = 45;

std::string regText(const std::string& name) { return plat::utf16ToUtf8(GetRegString(plat::utf8ToUtf16(name))); }

// A file the user named in a setting, spelled as on the system that wrote it.
QString userFile(const std::string& spelled) {
    const std::string found = plat::resolvePath(spelled);
    return QString::fromStdString(found);
}

QIcon resourceIcon(int number) {
    // PNG is tried before ICO; a path that is not found, or a file that gives a null icon, moves
    // on to the next extension.
    for (const char* ext : {".png", ".ico"}) {
        const std::string path = programResourcePath("icon" + std::to_string(number) + ext);
        if (!path.empty()) {
            QIcon icon(QString::fromStdString(path));
            if (!icon.isNull()) return icon;
        }
    }
    return {};
}

QPixmap resourceBitmap(int number) {
    for (const char* ext : {".png", ".gif", ".bmp"}) {
        const std::string path = programResourcePath("bitmap" + std::to_string(number) + ext);
        if (path.empty()) continue;
        QPixmap pixmap;
        if (pixmap.load(QString::fromStdString(path))) return pixmap;
    }
    return {};
}

}  // namespace

void SetFormIcon(uint8_t slotByte, QWidget* window) {
    if (window == nullptr) return;
    // For slot 7 the setting read is "7I".
    const std::string value = regText(std::to_string(slotByte) + "I");
    if (!value.empty()) {
        QIcon icon;
        if (plat::isNumeric(value)) {
            // A numeric value is rounded half to even and clamped to int32, so "12.5" names icon12
            // and "13.5" names icon14.
            icon = resourceIcon(static_cast<int>(plat::clampToInt32(plat::roundHalfEven(plat::val(value)))));
        } else {
            const QString file = userFile(value);
            if (!file.isEmpty()) icon = QIcon(file);
        }
        // A file that is not a picture gives an icon without sizes.
        if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
            window->setWindowIcon(icon);
            return;
        }
    }
    // Falls back to icon 100 plus the slot, only for slots below 45: slot 3 uses icon103.
    if (slotByte < kWindowTableSlots) {
        const QIcon icon = resourceIcon(kFirstFormIcon + slotByte);
        if (!icon.isNull()) window->setWindowIcon(icon);
    }
}

void LoadPictureBox(QLabel* pictureBox, int32_t pictureNumber) {
    if (pictureBox == nullptr) return;
    // Picture 2 reads the setting "2PPic" and falls back to bitmap302 as PNG, GIF or BMP.
    const std::string file = regText(std::to_string(pictureNumber) + "PPic");
    if (!file.empty()) {
        QPixmap pixmap;
        const QString path = userFile(file);
        if (!path.isEmpty() && pixmap.load(path)) {
            pictureBox->setPixmap(pixmap);
            return;
        }
    }
    const QPixmap builtIn = resourceBitmap(kFirstPictureBitmap + pictureNumber);
    if (!builtIn.isNull()) pictureBox->setPixmap(builtIn);
}

void MoveForm(QWidget* target, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (target == nullptr) return;
    // Windows are placed by their frame, because move() on a window sets the position of its
    // frame.
    const QRect now = target->isWindow() ? target->frameGeometry() : target->geometry();
    // A negative value keeps the current one: MoveForm(w, -1, 50, -1, -1) only moves the form
    // vertically.
    const int x = left < 0 ? now.x() : left;
    const int y = top < 0 ? now.y() : top;
    const int w = width < 0 ? target->width() : width;
    int h = height < 0 ? target->height() : height;
    // A combo box keeps its own height whatever height is asked for.
    if (qobject_cast<QComboBox*>(target) != nullptr) h = target->height();
    target->move(x, y);
    target->resize(w, h);
}

}  // namespace yov
