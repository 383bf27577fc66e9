#pragma once

#include <QString>
#include <QVariant>

// The settings of one installation, kept in an INI file. It may hold
// secrets, so it is created readable by its owner only; while others can
// read it, the secrets in it are ignored (exposureWarning() says so).
// CORVALENTA_SETTINGS names another file, so that tests never touch the
// user's own.
class InstallSettings {
public:
    static QString filePath();

    // A secret key (SuPassword, MasterReportPassword) reads as the fallback
    // while the file can be read by others.
    static QVariant value(const QString& key, const QVariant& fallback = {});
    // Writes the key; the file is created, or made again, readable by its
    // owner only.
    static void setValue(const QString& key, const QVariant& value);

    // The command that prints the plain output file of a report when the
    // report does not print through the system's printer dialog; it runs in
    // the output file's folder, split into a program and its arguments (no
    // shell reads it).
    static QString printCommand() { return value(QStringLiteral("PrintCommand"), QStringLiteral("lp -o raw t.prn")).toString(); }

    // The ODBC data source of both connections: a DSN name, or a whole
    // connection string when it holds "=". A password in it is left out
    // while the file can be read by others.
    static QString dataSourceName();

    // Whether users other than the owner may read the file.
    static bool readableByOthers();
    // The message shown at start when the file can be read by others and
    // holds a secret (which is then ignored): it names the file and the
    // command that makes it private. Empty otherwise.
    static QString exposureWarning();
};

// A connection string without its password attribute (PWD or Password).
QString withoutPassword(const QString& connectionString);
