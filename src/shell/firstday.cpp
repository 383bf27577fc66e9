#include "shell/firstday.h"

#include "common/connstring.h"
#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/password.h"
#include "common/programname.h"
#include "guard/pgguard.h"
#include "reports/store/script.h"
#include "schema/hospitaldetails_data.h"
#include "schema/indexes.h"
#include "schema/maintenance.h"
#include "schema/statements.h"
#include "schema/tables.h"
#include "shell/rightcatalogue.h"
#include "shell/startcheck.h"
#include "shell/usermaster_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell {

namespace {

const QString NothingChanged = QStringLiteral("Nothing was changed.");

// An answer the person did not give (the input ended) stops everything.
struct NoAnswer {};

QString answer(const dialogue::Ask& ask, const QString& prompt, bool secret = false)
{
    const QString a = ask(prompt, secret);
    if (a.isNull())
        throw NoAnswer{};
    return a;
}

// A new password asked twice, again until one is given that may be taken.
QString password(const dialogue::Ask& ask, const dialogue::Say& say, const QString& what,
                 const dialogue::Refusal& refusal = {})
{
    if (const std::optional<QString> p = dialogue::newPassword(ask, say, what, refusal))
        return *p;
    throw NoAnswer{};
}

// A line of the hospital's details, within the width of its column.
QString detail(const dialogue::Ask& ask, const dialogue::Say& say, const QString& prompt, const QString& column,
               bool required)
{
    const int width = schema::table(QStringLiteral("HospitalM")).column(column).width;
    for (;;) {
        const QString a = answer(ask, prompt).trimmed();
        if (required && a.isEmpty())
            say(QStringLiteral("It cannot be empty."));
        else if (a.size() > width)
            say(QStringLiteral("At most %1 characters, please.").arg(width));
        else
            return a;
    }
}

bool yes(const QString& a)
{
    return a.trimmed().startsWith(QLatin1Char('y'), Qt::CaseInsensitive);
}

bool no(const QString& a)
{
    return a.trimmed().startsWith(QLatin1Char('n'), Qt::CaseInsensitive);
}

// The rights every new database gives su.
const QStringList SeededRights = {QStringLiteral("Hospital Details"), QStringLiteral("Initial Setup"),
                                  QStringLiteral("User Master")};

}  // namespace

QString siteDataFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("site-data"));
}

QString bedCalculateScriptFor(const db::Connection& c)
{
    switch (c.dialect().engine) {
    case db::Engine::SQLite:
        return QStringLiteral("bed-calculate-sqlite.sql");
    case db::Engine::PostgreSQL:
        return QStringLiteral("bed-calculate-postgresql.sql");
    case db::Engine::Other:
        break;
    }
    return {};
}

QString loadStarterKit(db::Connection& c, const QString& folder)
{
    const QString bed = bedCalculateScriptFor(c);
    if (bed.isEmpty())
        return QStringLiteral("The starter kit holds bed-charge statements for SQLite and PostgreSQL only.");
    // The sections let a journal voucher in the mode "In Patient" take the
    // payments that the in-patient bills count; the setup seeds none of
    // that type.
    for (const QString& name : {QStringLiteral("all-reports.sql"), QStringLiteral("in-patient-sections.sql"), bed}) {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("The starter kit's file %1 cannot be read: %2").arg(path, file.errorString());
        if (const std::optional<reports::ScriptFailure> failure = reports::runScript(c, file.readAll()))
            return path + QStringLiteral(", ") + failure->describe();
    }
    return {};
}

namespace {

// A database file that is not there is made only when the one at the
// terminal says so: the path may be written wrong, or its disk not mounted.
// Made by the driver under the program's umask, it is private from its
// first byte.
bool databaseFileThere(const dialogue::Ask& ask, const dialogue::Say& say)
{
    const QString cs = db::connectionString(db::D().dataSource());
    const QString missing = db::missingDatabaseFile(cs);
    if (missing.isEmpty() || db::newDatabaseFileAllowed())
        return true;
    say(missing);
    const QFileInfo file(db::sqliteDatabaseFile(cs));
    if (!QFileInfo(file.absolutePath()).isDir() ||
        !yes(answer(ask, QStringLiteral("Make a new, empty database file %1? [y/N] ").arg(file.absoluteFilePath())))) {
        say(NothingChanged);
        return false;
    }
    db::setNewDatabaseFileAllowed(true);
    return true;
}

}  // namespace

int firstDayDialogue(const dialogue::Ask& ask, const dialogue::Say& say, const QString& kitFolder)
{
    if (!databaseFileThere(ask, say))
        return 1;
    const StartFindings found = examineDatabase();
    const QStringList lines = checkLines(found);
    if (!found.connected) {
        for (const QString& line : lines)
            say(line);
        return 1;
    }
    const TerminalSaves saves;
    try {
        if (found.startsNormally()) {
            say(QStringLiteral("The database already holds the program's tables (version %1): they stay as they are.")
                    .arg(found.storedVersion));
            if (!yes(answer(ask, QStringLiteral("Load the starter kit again (every report definition, the sections of "
                                                "payments against an admission and the bed-charge statements)? [y/N] ")))) {
                say(NothingChanged);
                return 0;
            }
            db::OpenScope r(db::D().R());
            const QString failed = loadStarterKit(*r, kitFolder);
            say(failed.isEmpty() ? QStringLiteral("The starter kit is loaded.") : failed + QLatin1Char(' ') + NothingChanged);
            saves.sayUnconfirmed(say, QStringLiteral("The starter kit"));
            return failed.isEmpty() ? 0 : 1;
        }
        if (!found.empty && found.storedVersion != 0) {
            for (const QString& line : lines)
                say(line);
            say(QStringLiteral("--first-day makes a new, empty database ready; this one holds version %1. ")
                    .arg(found.storedVersion) + NothingChanged);
            return 1;
        }

        say(QStringLiteral("A new database on %1 (data source %2): its tables, two passwords, the hospital's details "
                           "and the starter kit of papers.")
                .arg(found.engine, found.dataSource));
        say(QStringLiteral("The user su logs in first and gives every other user their rights. su's password has at "
                           "most %1 characters, as many as the login box holds.")
                .arg(password::LoginLength));
        const QString su = password(ask, say, QStringLiteral("Password of su"), password::loginLengthRefusal);
        const bool everyRight =
            !no(answer(ask, QStringLiteral("Give su every right, so that su can open every screen at once? "
                                           "(Otherwise su opens only Hospital Details, Initial Setup and User "
                                           "Master until rights are given there.) [Y/n] ")));
        say(QStringLiteral("The master password opens the report designer and every report definition."));
        const QString master = password(ask, say, QStringLiteral("Master password"));
        say(QStringLiteral("The hospital's name and address head every printed paper."));
        schema::HospitalIdentity h;
        h.name = detail(ask, say, QStringLiteral("Hospital's name: "), QStringLiteral("Name"), true);
        h.add1 = detail(ask, say, QStringLiteral("Address, first line: "), QStringLiteral("Add1"), false);
        h.add2 = detail(ask, say, QStringLiteral("Address, second line: "), QStringLiteral("Add2"), false);
        h.email = detail(ask, say, QStringLiteral("E-mail: "), QStringLiteral("Email"), false);

        db::OpenScope r(db::D().R());
        // The two passwords are the ones just typed, not the settings'.
        schema::SeedValues seeds = schema::currentSeeds([](const QString&) { return QString(); });
        seeds.suPasswordHash = password::hash(su);
        seeds.masterPasswordHash = password::hash(master);
        const schema::UpdateResult res = schema::updateDatabase(*r, schema::statementList(r->dialect(), seeds));
        if (!res.ok) {
            say(QStringLiteral("Statement %1 failed: %2").arg(res.failedPosition).arg(res.error));
            say(NothingChanged);
            return 1;
        }
        say(QStringLiteral("The tables are made (version %1).").arg(res.toVersion));
        if (const QString notice = schema::indexFailureNotice(res.indexFailures); !notice.isEmpty())
            say(QStringLiteral("Warning: ") + notice);
        schema::saveHospitalIdentity(*r, h);
        say(QStringLiteral("The hospital's details are stored."));
        QStringList rights = SeededRights;
        if (everyRight) {
            rights.clear();
            for (const QString& name : rightCatalogue(*r))
                if (!rights.contains(name.trimmed()))
                    rights << name.trimmed();
            saveUserRights(*r, QStringLiteral("su"), rights);
        }
        const QString failed = loadStarterKit(*r, kitFolder);
        if (!failed.isEmpty()) {
            say(failed);
            say(QStringLiteral("The database is set up without the starter kit: \"%1\" loads it again.")
                    .arg(programCommand(QStringLiteral("--first-day"))));
            saves.sayUnconfirmed(say, QStringLiteral("The new database"));
            return 1;
        }
        say(QStringLiteral("The starter kit is loaded: every paper prints, and in-patient bills charge beds by the "
                           "statements of %1.")
                .arg(found.engine));
        if (everyRight)
            say(QStringLiteral("su holds every right (%1 screens): after logging in, su opens every screen of the "
                               "menu.")
                    .arg(rights.size()));
        else
            say(QStringLiteral("su opens only %1 until rights are given: in \"User Master\" (under Tools) choose the "
                               "user, \"Add >>>\" and \"Save Rights\"; they take effect at the next login.")
                    .arg(rights.join(QStringLiteral(", "))));
        saves.sayUnconfirmed(say, QStringLiteral("The new database"));
        // On a PostgreSQL server the guard of stored texts takes a superuser:
        // until it is there, no paper prints.
        if (const QString weak = db::guard::weakness(*r); !weak.isEmpty()) {
            say(weak);
            say(QStringLiteral("Then: start the program (%1) and log in as su with the password just chosen.")
                    .arg(programCommand()));
            return 0;
        }
        say(QStringLiteral("Ready: start the program (%1) and log in as su with the password just chosen.")
                .arg(programCommand()));
        return 0;
    } catch (const NoAnswer&) {
        say(QStringLiteral("No answer: the input ended. ") + NothingChanged);
        return 1;
    } catch (const db::DbError& e) {
        say(QStringLiteral("ERROR No.: %1 %2").arg(e.number(), e.description()));
        return 1;
    }
}

}  // namespace shell
