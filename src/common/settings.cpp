#include "common/settings.h"

#include "common/db/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace {

const QString DefaultDataSource = QStringLiteral("Corvalenta");

const auto Private = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool isSecretKey(const QString& key)
{
    return key == QLatin1String("SuPassword") || key == QLatin1String("MasterReportPassword");
}

bool isPasswordAttribute(const QString& attribute)
{
    const QString name = attribute.section(QLatin1Char('='), 0, 0).trimmed();
    return name.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

QVariant storedValue(const QString& key, const QVariant& fallback)
{
    QSettings s(InstallSettings::filePath(), QSettings::IniFormat);
    return s.value(key, fallback);
}

// The data source as the file spells it. An INI reader takes ";" for the
// start of a comment unless the value is quoted, and a connection string
// written by hand is full of them: its line is read whole instead.
QString storedDataSource()
{
    const QString read = storedValue(QStringLiteral("DataSourceName"), DefaultDataSource).toString();
    QFile f(InstallSettings::filePath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return read;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("DataSourceName"), Qt::CaseSensitive))
            continue;
        const QString raw = line.section(QLatin1Char('='), 1).trimmed();
        if (line.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("DataSourceName") &&
            !raw.startsWith(QLatin1Char('"')) && raw.contains(QLatin1Char(';')))
            return raw;
    }
    return read;
}

bool holdsKey(const QString& key)
{
    QSettings s(InstallSettings::filePath(), QSettings::IniFormat);
    return s.contains(key);
}

// "a", "a and b", "a, b and c".
QString spokenList(const QStringList& parts)
{
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

}  // namespace

QString InstallSettings::filePath()
{
    const QString overridden = qEnvironmentVariable("CORVALENTA_SETTINGS");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/corvalenta/corvalenta.ini");
}

bool InstallSettings::readableByOthers()
{
    const QFileInfo info(filePath());
    return info.exists() && (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

bool InstallSettings::writableByOthers()
{
    const QFileInfo info(filePath());
    if (!info.exists())
        return false;
    if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return true;
    // Its owner may change it whatever its mode says.
    const uint owner = info.ownerId();
    return owner != uint(::getuid()) && owner != 0;
}

QVariant InstallSettings::value(const QString& key, const QVariant& fallback)
{
    if (isSecretKey(key) && (readableByOthers() || writableByOthers()))
        return fallback;
    return storedValue(key, fallback);
}

void InstallSettings::setValue(const QString& key, const QVariant& value)
{
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly, Private))  // never readable by others, not even for a moment
            f.close();
    }
    QFile::setPermissions(path, Private);
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(key, value);
        s.sync();
    }
    QFile::setPermissions(path, Private);
}

QString InstallSettings::printCommandRefusal()
{
    if (!writableByOthers() || !holdsKey(QStringLiteral("PrintCommand")))
        return {};
    return QStringLiteral("The print command of the settings file %1 is not run: other users can change the file. "
                          "Make it readable and writable by its owner only: chmod 600 %1")
        .arg(filePath());
}

QString InstallSettings::dataSourceName()
{
    const QString ds = storedDataSource();
    const bool writable = writableByOthers();
    if (writable && ds.contains(QLatin1Char('=')))
        return DefaultDataSource;
    return writable || readableByOthers() ? withoutPassword(ds) : ds;
}

QString InstallSettings::exposureWarning()
{
    const bool writable = writableByOthers();
    if (!writable && !readableByOthers())
        return {};
    const QString ds = storedDataSource();
    const bool connectionStringUnused = writable && ds.contains(QLatin1Char('='));
    QStringList secrets;
    for (const char* key : {"SuPassword", "MasterReportPassword"})
        if (!storedValue(QString::fromLatin1(key), QString()).toString().isEmpty())
            secrets << QString::fromLatin1(key);
    if (!connectionStringUnused && withoutPassword(ds) != ds)
        secrets << QStringLiteral("the password in DataSourceName");
    const QString path = filePath();
    if (!writable) {
        if (secrets.isEmpty())
            return {};
        return QStringLiteral("The settings file %1 can be read by other users, so its passwords (%2) are ignored. "
                              "Make it readable by its owner only: chmod 600 %1")
            .arg(path, secrets.join(QStringLiteral(", ")));
    }
    QStringList ignored;
    if (!secrets.isEmpty())
        ignored << QStringLiteral("its passwords (%1) are ignored").arg(secrets.join(QStringLiteral(", ")));
    if (holdsKey(QStringLiteral("PrintCommand")))
        ignored << QStringLiteral("its PrintCommand is not run");
    if (connectionStringUnused)
        ignored << QStringLiteral("its DataSourceName is not used");
    if (ignored.isEmpty())
        return {};
    return QStringLiteral("The settings file %1 can be changed by other users, so %2. "
                          "Make it readable and writable by its owner only: chmod 600 %1")
        .arg(path, spokenList(ignored));
}

QString withoutPassword(const QString& connectionString)
{
    if (!connectionString.contains(QLatin1Char('=')))
        return connectionString;
    QStringList kept;
    bool dropped = false;
    for (const QString& a : db::connectionAttributes(connectionString)) {
        if (isPasswordAttribute(a))
            dropped = true;
        else
            kept << a;
    }
    if (!dropped)
        return connectionString;
    QString out = kept.join(QLatin1Char(';'));
    if (connectionString.endsWith(QLatin1Char(';')) && !out.isEmpty())
        out += QLatin1Char(';');
    return out;
}
