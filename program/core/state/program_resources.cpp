/*
 * Finds the program's folder through Qt and searches several data/builtin folders for a resource,
 * taking the first readable file found.
 */
#include "program/core/state/program_resources.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

namespace yov {

std::string programFolder() {
    if (QCoreApplication::instance() == nullptr) return {};
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string programResourcePath(std::string_view name) {
    // An empty name returns "" without searching.
    if (name.empty()) return {};
    const QString file = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    QStringList folders;
    const QString exe = QString::fromStdString(programFolder());
    if (!exe.isEmpty()) {
        // Searched in order: beside the executable, one level up, then share/yov; the source tree
        // comes last and is the only place when the folder is unknown.
        folders << exe + QStringLiteral("/data/builtin") << exe + QStringLiteral("/../data/builtin")
                << exe + QStringLiteral("/../share/yov/builtin");
    }
    folders << QStringLiteral(YOV_SOURCE_DIR "/data/builtin");
    for (const QString& folder : folders) {
        const QFileInfo info(folder + QLatin1Char('/') + file);
        // Only a readable regular file counts, returned as an absolute path.
        if (info.isFile() && info.isReadable()) return info.absoluteFilePath().toStdString();
    }
    return {};
}

}  // namespace yov
