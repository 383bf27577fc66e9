#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class IniFile;

// The settings of one installation, kept in an INI file. It may hold
// secrets, so it is created readable by its owner only; while others can
// read it, the secrets in it are ignored (exposureWarning() says so). While
// others can change or replace it, it is not trusted at all: its secrets are ignored,
// its print command is not run and a connection string in it is not used,
// since each could be someone else's choice.
// CORVALENTA_SETTINGS names another file, so that tests never touch the
// user's own.
class InstallSettings {
public:
    static QString filePath();

    // A secret key (SuPassword, MasterReportPassword) reads as the fallback
    // while the file can be read or changed by others.
    static QVariant value(const QString& key, const QVariant& fallback = {});
    // Writes the key (a null value removes it), changing nothing else of
    // the file: every other line, comments and order included, stays as it
    // was written. The file is created, or made again, readable by its
    // owner only. It is written whole or not at all: the new file is made
    // beside the old one (beside the file a link names) and takes its
    // place only once complete, so that a reader, or a crash midway, finds
    // the old file or the new one, never part of one. Where no new file can
    // be made there, nothing is written.
    // False when the file was not written; `why` then says why, naming the
    // file (and the folder, when the folder is the reason).
    static bool setValue(const QString& key, const QVariant& value, QString* why = nullptr);
    // Removes the keys of a group ("Screens"), as setValue changes one.
    static bool removeGroup(const QString& group);

    // The command that prints the plain output file of a report when the
    // report does not print through the system's printer dialog; it runs in
    // the output file's folder, split into a program and its arguments (no
    // shell reads it).
    static QString printCommand() { return value(QStringLiteral("PrintCommand"), QStringLiteral("lp -o raw t.prn")).toString(); }
    // Why the print command must not run: the file names one and others can
    // change the file. Empty when it may run.
    static QString printCommandRefusal();

    // The ODBC data source of both connections: a DSN name, or a whole
    // connection string when it holds "=". A password in it is left out
    // while the file can be read by others; a connection string, which can
    // name the driver's library by its path, is not used at all while
    // others can change the file (the default data source instead).
    static QString dataSourceName();

    // Whether users other than the owner may read the file.
    static bool readableByOthers();
    // Whether users other than the one running the program may change the
    // file: it is writable by its group or by everyone, or it belongs to
    // another user (but root); or they may replace it, through a folder on
    // its way from the root that they may write to (without the sticky bit)
    // or that belongs to one of them (see common/filetrust.h).
    static bool writableByOthers();
    // The message shown at start when the file can be read or changed by
    // others and holds something that is then ignored: it names the file
    // (and the folder, when a folder is the reason), what is ignored and
    // what makes it private. Empty otherwise.
    static QString exposureWarning();

private:
    static bool change(const std::function<void(IniFile&)>& edit, QString* why);
};
