// A home of the test's for a yov run as a whole process: its settings, locks and log in the
// test's temporary folder, never the user's, and the recent files a user would give it.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <string>

namespace e2e_test {

// The environment of a yov with its settings, runtime folder and log in home, started by no
// screen-saver daemon; the caller adds the platform.
inline QProcessEnvironment homeEnvironment(const QTemporaryDir& home) {
    QDir(home.path()).mkdir("run");
    ::chmod(QFile::encodeName(home.filePath("run")).constData(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("YOV_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("TMP", home.path());
    env.remove("XSCREENSAVER_WINDOW");
    return env;
}

// Puts a script and a stock first in the recent files of a yov of that environment, as a user
// does (`yov /addcnf`, `yov /addstk`); false when yov refuses either.
inline bool addRecentFiles(const QProcessEnvironment& env, const QString& script, const QString& stock) {
    for (const QStringList& add : {QStringList{"/addcnf", script}, QStringList{"/addstk", stock}}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString(YOV_BIN_DIR) + "/yov", add);
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    }
    return true;
}

// The bundled demo scene and its stock first in the recent files (addRecentFiles).
inline bool addDemoFiles(const QProcessEnvironment& env) {
    return addRecentFiles(env, YOV_DEMO_DATA "/demo.ttt", YOV_DEMO_DATA "/demo.stk");
}

// The settings file of a yov run in that home: script and stock first in its recent files
// (none where script is empty), then the values in `more`, lines of the file's own form.
inline bool writeSettings(const QTemporaryDir& home, const std::string& script, const std::string& stock,
                          const std::string& more = "") {
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vantrel\\Yov]\n";
    if (!script.empty()) text += "\"Conf01\"=\"" + script + "\"\n\"Stock01\"=\"" + stock + "\"\n";
    text += more;
    QDir(home.path()).mkdir("config");
    QFile f(home.filePath("config/registry.reg"));
    return f.open(QIODevice::WriteOnly) && f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// The error log of a yov that ran in that home ("" when it wrote none).
inline std::string errorLog(const QTemporaryDir& home) {
    QFile log(home.filePath("Rolvane.err"));
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
}

}  // namespace e2e_test
