#include "common/settings.h"

#include "common/db/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {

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
    const QString read = storedValue(QStringLiteral("DataSourceName"), QStringLiteral("Corvalenta")).toString();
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

QVariant InstallSettings::value(const QString& key, const QVariant& fallback)
{
    if (isSecretKey(key) && readableByOthers())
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

QString InstallSettings::dataSourceName()
{
    const QString ds = storedDataSource();
    return readableByOthers() ? withoutPassword(ds) : ds;
}

QString InstallSettings::exposureWarning()
{
    if (!readableByOthers())
        return {};
    QStringList secrets;
    for (const char* key : {"SuPassword", "MasterReportPassword"})
        if (!storedValue(QString::fromLatin1(key), QString()).toString().isEmpty())
            secrets << QString::fromLatin1(key);
    const QString ds = storedDataSource();
    if (withoutPassword(ds) != ds)
        secrets << QStringLiteral("the password in DataSourceName");
    if (secrets.isEmpty())
        return {};
    const QString path = filePath();
    return QStringLiteral("The settings file %1 can be read by other users, so its passwords (%2) are ignored. "
                          "Make it readable by its owner only: chmod 600 %1")
        .arg(path, secrets.join(QStringLiteral(", ")));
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
