/*
 * Finds the log folder and the program's own name using only /proc and the environment, so both
 * work before the Qt application object exists.
 */
#include "platform/log_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString executable_name()
{
    // /proc/self/exe works before QCoreApplication exists.
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!target.isEmpty())
        return QFileInfo(target).fileName();
    // A fixed name is used when the /proc link cannot be read.
    return QStringLiteral("tidewhistle");
}

QString log_folder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules ignore relative paths.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = base + QStringLiteral("/tidewhistle/");
    // The result of mkpath is ignored, so the returned folder may not exist.
    QDir().mkpath(folder);
    return folder;
}
