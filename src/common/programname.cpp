/*
 * Picks the command to show by comparing the entry found on the PATH with the running executable.
 */
#include "common/programname.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

QString programCommand(const QString& arguments)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString name = QStringLiteral("corvalenta");
    const QString onPath = QStandardPaths::findExecutable(name);
    // Canonical paths resolve symbolic links, so a link compares equal to its target.
    const bool typedByName = !onPath.isEmpty() && !self.isEmpty() &&
                             QFileInfo(onPath).canonicalFilePath() == QFileInfo(self).canonicalFilePath();
    // Without a QCoreApplication, self is empty and the bare name is used.
    const QString program = typedByName ? name : (self.isEmpty() ? name : self);
    return arguments.isEmpty() ? program : program + QLatin1Char(' ') + arguments;
}
