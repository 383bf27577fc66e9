/*
 * Judges whether the program can start on the configured database and words the verdict for a
 * terminal. One StartFindings is filled step by step, connection and version first and the details
 * only on a database the program starts normally on; its own methods then judge it without another
 * query, checkLines() turns it into text and startCheck() into an exit code. A database error
 * during the reading makes the findings count as not connected. Beside that path,
 * guardStatements() prints a script for a superuser, and TerminalSaves tells a command's user
 * about waits for a synchronous standby.
 */
#include "shell/startcheck.h"

#include "common/connstring.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/syncstandby.h"
#include "common/odbcini.h"
#include "common/pair/servers.h"
#include "common/pair/standby.h"
#include "common/password.h"
#include "common/programname.h"
#include "common/runtime.h"
#include "common/settings.h"
#include "guard/pgguard.h"
#include "inpatient/bedcharges.h"
#include "reports/store/documents.h"
#include "schema/attempts.h"
#include "schema/hospitaldetails_data.h"
#include "schema/indexes.h"
#include "schema/maintenance.h"
#include "schema/masterpassword.h"
#include "schema/statements.h"
#include "shell/rightcatalogue.h"
#include "shell/startup.h"
#include "shell/usermaster_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

QString engineName(const db::Dialect& d)
{
    // There is no default label, so a compiler can warn of an engine added without a name. The
    // result has to read on from "reaches a database on" in checkLines().
    switch (d.engine) {
    case db::Engine::SQLite:
        return QStringLiteral("SQLite");
    case db::Engine::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    case db::Engine::Other:
        break;
    }
    return QStringLiteral("an engine the program was not tested on");
}

// Goes through the active rows named su and keeps the gravest finding. A row that accepts an empty
// password settles the matter at once; a row that is no digest outranks an earlier digest in
// whatever order they come, because EarlierDigest replaces only Current.
void readSu(db::Connection& r, StartFindings& f)
{
    const db::Recordset rs =
        r.execute(QStringLiteral("select Password, Code from UserMaster where Active = 'T' and trim(Name) = 'su'"));
    f.su = StartFindings::Su::Missing;
    if (rs.rowCount() == 0)
        return;
    for (db::Recordset row = rs; !row.eof(); row.next()) {
        const QString stored = row.textOr(0);
        // Verifying an empty QString asks whether a login with nothing typed would succeed.
        // Returning here leaves the refused logins uncounted, as they say nothing about such a
        // user.
        if (password::verify(stored, QString())) {
            f.su = StartFindings::Su::WithoutPassword;
            return;
        }
        // A login writes its time into Code; a save of the user (or the
        // seed) leaves "UPD" there until the next login.
        f.suLoggedInSinceSaved = f.suLoggedInSinceSaved || row.textOr(1).trimmed() != QLatin1String("UPD");
        // An accepted login replaces the earlier digest by the current one,
        // so an earlier digest left means su has not got in since it was
        // made; what is no digest lets su in no more.
        if (!password::isDigest(stored))
            f.suForm = StartFindings::SuForm::NotADigest;
        else if (!password::isCurrentDigest(stored) && f.suForm == StartFindings::SuForm::Current)
            f.suForm = StartFindings::SuForm::EarlierDigest;
    }
    // Reached only when su has at least one active row and none of them accepts an empty password.
    f.su = StartFindings::Su::WithPassword;
    // An accepted login and a save of su both forget the count.
    f.suRefusedLogins = attempts::failures(r, attempts::Kind::Login, QStringLiteral("su"));
}

// Counts names, not listings: blanks are trimmed and repeats dropped. A catalogue of "Bed Master",
// "Ward Master" and "Ward Master " gives a suRightCount of 2, and a su holding only "Bed Master"
// gets "Ward Master" as the one missing right. It fills the list afresh, in catalogue order.
void readSuRights(db::Connection& r, StartFindings& f)
{
    QStringList catalogue;
    for (const QString& name : rightCatalogue(r))
        if (!catalogue.contains(rt::trimBlanks(name)))
            catalogue << rt::trimBlanks(name);
    const QStringList held = userRights(r, QStringLiteral("su"));
    f.suRightCount = int(catalogue.size());
    f.suRightsMissing.clear();
    for (const QString& right : catalogue)
        if (!held.contains(right))
            f.suRightsMissing << right;
}

QString refusedLoginsOfSu(const StartFindings& f)
{
    // Gives a phrase without a full stop, since checkLines() sets it inside longer sentences.
    return (f.suRefusedLogins == 1 ? QStringLiteral("1 login of su was refused")
                                   : QStringLiteral("%1 logins of su were refused").arg(f.suRefusedLogins)) +
           (f.suLoggedInSinceSaved ? QStringLiteral(" since su last logged in")
                                   : QStringLiteral(" since su was set up or last saved"));
}

}  // namespace

// The connection is tested first, because without one no stored version can be relied on. After
// that the versions compare as plain numbers: stored 7 against program 9 is DatabaseOlder, 9
// against 9 is Normal.
StartState StartFindings::state() const
{
    if (!connected)
        return StartState::NoConnection;
    if (storedVersion > programVersion)
        return StartState::DatabaseNewer;
    if (storedVersion < programVersion)
        return StartState::DatabaseOlder;
    return StartState::Normal;
}

// A missing user su does not stop readiness, only one without a password or one that cannot get
// in. Missing rights, missing indexes, a superuser connection and an unanswered standby are left
// out too: checkLines() just reports them. A condition added here needs its phrase in `lacking`
// there, or the text would say "Ready" while startCheck() returns 1.
bool StartFindings::ready() const
{
    return startsNormally() && !standby && writeRefusal.isEmpty() && hospitalName && su != Su::WithoutPassword && !suMayNotFit() && !suLockedOut() &&
           masterPassword && undefinedDocuments.isEmpty() && bedStatements > 0 && guardWeakness.isEmpty();
}

// Narrower than ready(): the master password, a su password that may not fit and the guard do not
// count here. When only those are wanting, the verdict does not point to --first-day and the exit
// code is 1.
bool StartFindings::firstDayUnfinished() const
{
    return startsNormally() && !standby &&
           (!hospitalName || su == Su::WithoutPassword || !undefinedDocuments.isEmpty() || bedStatements == 0);
}

QString emptyDatabaseAdvice()
{
    return QStringLiteral("The database is empty: it holds none of the program's tables. Set it up in one step with "
                          "\"%1\", or start the program and press \"Initialise Database\".")
        .arg(programCommand(QStringLiteral("--first-day")));
}

// Gives the error and the settings file first, then follows the data source's name as far as it
// leads: to nothing when the settings name none, to the file that registers it, or to the files
// that were searched and the ways to register it.
QStringList notConnectedLines(const QString& number, const QString& description)
{
    QStringList out{startwords::NotConnected, startwords::ErrorNumber + number, description,
                    QStringLiteral("The settings file is %1.").arg(InstallSettings::filePath())};
    // Where the data source's server, port and password are kept, when the
    // settings name a data source rather than hold them.
    const QString dsn = db::namedDataSource(db::connectionString(db::D().dataSource()));
    if (dsn.isEmpty())
        return out;
    // An empty file name means that the data source is registered nowhere unixODBC looks.
    if (const QString file = db::dataSourceFile(dsn); !file.isEmpty()) {
        out << QStringLiteral("The data source %1 is registered in %2, which holds its database, server, port, user "
                              "and password.")
                   .arg(dsn, file);
    } else {
        // Both files, or the one that ODBCSEARCH leaves it.
        out << QStringLiteral("unixODBC knows no data source %1: it looks for one in %2.")
                   .arg(dsn, db::dataSourceFiles().join(QStringLiteral(" and in ")));
        // Another user's run.sh made its data source in that user's file:
        // each user who runs the program makes one of his own.
        const QString runScript =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../scripts/run.sh"));
        // The script is named by its full path only when it exists beside the program's directory,
        // as /opt/app/scripts/run.sh for a program in /opt/app/bin; otherwise the bare
        // scripts/run.sh stands in the advice.
        out << QStringLiteral("Each user has data sources of his own: make %1 for this user by running %2 as this "
                              "user (it registers the SQLite data source Corvalenta on a database of this user's), or "
                              "register it in %3 as the README's steps show (odbcinst -i -s -h -f FILE).")
                   .arg(dsn,
                        QFileInfo::exists(runScript) ? QDir::cleanPath(runScript) : QStringLiteral("scripts/run.sh"),
                        db::odbcFiles().userDataSources);
    }
    return out;
}

// Writes a psql script and runs none of it. The script goes to `say` and every reason for not
// giving one to `refuse`, so a caller can keep the two apart and pipe the script on. Returns 0
// with a script, 1 for another engine or a database failure.
int guardStatements(const dialogue::Say& say, const dialogue::Say& refuse)
{
    QStringList statements;
    try {
        db::OpenScope r(db::D().R());
        if (r->dialect().engine != db::Engine::PostgreSQL) {
            refuse(QStringLiteral("The data source %1 is no PostgreSQL database: its stored queries are guarded by the "
                                  "program itself.")
                       .arg(db::withoutPassword(db::D().dataSource())));
            return 1;
        }
        // The script is made for the role, schema and database of this very connection, so the
        // command has to run with the workstations' settings. session_user is the role that logged
        // in, which a "set role" does not change.
        const db::Recordset me = r->execute(QStringLiteral("select session_user, current_schema(), current_database()"));
        const QString caller = me.text(0);
        const QString schema = me.text(1);
        const QString database = me.text(2);
        // The lines starting with "--" are comments to psql, and ON_ERROR_STOP makes it stop at
        // the first failing statement instead of running the rest on a half-made guard.
        statements << QStringLiteral("-- The guard of the stored queries and statements of the database %1, for the "
                                     "workstations' role \"%2\".")
                          .arg(database, caller)
                   << QStringLiteral("-- Run as a superuser in that database, e.g. %1")
                          .arg(db::guard::setupCommand(db::D().dataSource(), database))
                   << QStringLiteral("\\set ON_ERROR_STOP on")
                   // "does not exist, skipping" of each drop on a first run
                   // tells the administrator nothing to act on.
                   << QStringLiteral("set client_min_messages = warning;");
        // The statements come without their terminator, which psql needs before it sends one.
        for (const QString& statement :
             db::guard::setupStatements(caller, schema, schema::programTableNames(), schema::programIndexNames()))
            statements << statement + QStringLiteral(";");
    } catch (const db::DbError& e) {
        // Statements gathered before the failure are dropped with the return; none has been said
        // yet.
        for (const QString& line : notConnectedLines(e.number(), e.description()))
            refuse(line);
        return 1;
    }
    // Whole or not at all: what reads them (psql) runs every line it gets.
    for (const QString& statement : statements)
        say(statement);
    return 0;
}

// Asks once whether the awaited standby answers and keeps a OneStandbyWait for as long as the
// object lives, so it has to be made before the command's saves and outlive them.
TerminalSaves::TerminalSaves()
{
    bool answers = true;
    try {
        db::OpenScope r(db::D().R());
        const db::SynchronousStandby s = db::synchronousStandby(*r);
        // Where no standby is awaited there is nothing to wait for, which counts as answering. A
        // failure before this line leaves `answers` true, so no wait is announced on a guess.
        answers = !s.awaited || s.answers;
        server_ = r->server();
    } catch (const db::DbError&) {
        // The command's own first statement says what the database answers.
    }
    standbyAnswers_ = answers;
    oneWait_ = std::make_unique<db::OneStandbyWait>(answers);
    // What earlier work left unsaid is not this command's.
    db::takeSaveNotices();
}

// Defaulted here, where OneStandbyWait is a complete type, as deleting it through the unique_ptr
// requires.
TerminalSaves::~TerminalSaves() = default;

// Belongs after a save. It takes the notices that came up since the constructor or the last call
// and says one line naming `what`, however many there were; without a notice it stays silent.
void TerminalSaves::sayUnconfirmed(const dialogue::Say& say, const QString& what) const
{
    if (!db::takeSaveNotices().isEmpty())
        say(db::unconfirmedChange(what, db::D().R().server(), db::standbyWaitLimit()));
}

// Belongs before a save, so that the user knows why the terminal stands still. It goes by the
// constructor's reading and does not ask the standby again.
void TerminalSaves::sayWaitAhead(const dialogue::Say& say, const QString& what) const
{
    if (standbyAnswers_)
        return;
    say(QStringLiteral("Saving %1: the synchronous standby of %2 did not answer at the start, so the save waits up to "
                       "%3 seconds for it to confirm, then is kept on the primary alone.")
            .arg(what, server_.isEmpty() ? QStringLiteral("the database server") : server_)
            .arg(db::standbyWaitLimit()));
}

// False means either that the table is absent or that the database could not be read. The reason
// has been said in both cases, so the caller only has to stop.
bool databaseHolds(const dialogue::Say& say, const QString& table)
{
    try {
        db::OpenScope r(db::D().R());
        if (schema::tableExists(*r, table))
            return true;
        say(emptyDatabaseAdvice());
    } catch (const db::DbError& e) {
        for (const QString& line : notConnectedLines(e.number(), e.description()))
            say(line);
    }
    return false;
}

namespace {

// What the start needs of the settings, both the window's and the check's.
StartFindings settingsFindings()
{
    // Needs no connection, so these fields are filled even when the reading fails afterwards.
    StartFindings f;
    // The password is taken out before the text enters the findings, because checkLines() prints
    // this field in every case.
    f.dataSource = db::withoutPassword(db::D().dataSource());
    f.settingsExposure = InstallSettings::exposureWarning();
    f.programVersion = schema::SchemaVersion;
    return f;
}

// The one reading of whether a database may be started on: whom it is
// connected as, the version it holds, and the hospital's name when the
// window would start normally on it.
void readStart(db::Connection& r, StartFindings& f)
{
    // Set before the first query; a query that throws later has it set back by noteFailure().
    f.connected = true;
    f.engine = engineName(r.dialect());
    f.standby = r.onStandby();
    if (db::guard::connectedAsSuperuser(r))
        f.superuserRole = db::guard::connectedRole(r);
    // HospitalM decides whether the program's tables are there at all. Without it neither version
    // nor name is asked for, as those queries would fail and make a reachable database look like
    // no connection.
    f.hospitalTable = schema::tableExists(r, QStringLiteral("HospitalM"));
    if (!f.hospitalTable)
        return;
    if (const std::optional<QString> text = schema::storedVersionText(r)) {
        // Tells a stored version apart from the default that storedVersion keeps when none is
        // found.
        f.versionStored = true;
        f.storedVersion = startup::versionFromText(*text);
    }
    // Has to follow the reading of the version, on which startsNormally() depends.
    if (f.startsNormally())
        f.hospitalName = schema::hospitalName(r);
}

// What was read before the failure stays in the findings, but state() now answers NoConnection,
// and checkLines() stops before it prints any of it.
void noteFailure(const db::DbError& e, StartFindings& f)
{
    f.connected = false;  // a database that cannot be read is no better than none
    f.errorNumber = e.number();
    f.errorText = e.description();
}

}  // namespace

// The short reading, without su, papers or bed charges. ready() does not fit its result, since it
// would judge fields that were not read.
StartFindings startFindings()
{
    StartFindings f = settingsFindings();
    try {
        db::OpenScope r(db::D().R());
        readStart(*r, f);
    } catch (const db::DbError& e) {
        noteFailure(e, f);
    }
    return f;
}

// The full reading, for the check. It returns early on a missing HospitalM and on a version the
// program does not start on, so the queries further down run only against tables of the program's
// own version. All of it shares one connection and one handler: a failure in the last query
// discards the verdict as much as one in the first.
StartFindings examineDatabase()
{
    StartFindings f = settingsFindings();
    f.suSettingRefusal = schema::suSettingRefusal();
    try {
        db::OpenScope r(db::D().R());
        readStart(*r, f);
        f.server = r->server();
        f.standby = r->onStandby();
        f.writeRefusal = r->writeRefusal();
        // Left empty both when no standby is awaited and when the awaited one answers, so
        // checkLines() needs to test only this one field.
        if (const db::SynchronousStandby s = db::synchronousStandby(*r); s.awaited && !s.answers)
            f.unansweredStandby = s.names;
        if (!f.hospitalTable) {
            // Empty means that UserMaster is absent as well. With UserMaster but no HospitalM the
            // flag stays false, and startCheck() does not return EmptyDatabaseExit.
            f.empty = !schema::tableExists(*r, QStringLiteral("UserMaster"));
            return f;
        }
        if (!f.startsNormally())
            return f;
        readSu(*r, f);
        // Without a su every right would be listed as missing, which would tell the reader
        // nothing.
        if (f.su != StartFindings::Su::Missing)
            readSuRights(*r, f);
        f.masterPassword = schema::hasMasterPassword(*r);
        // Looked for only when no master password is set in the proper form, so the two flags are
        // never true together.
        f.plainMasterPassword = !f.masterPassword && schema::holdsPlainMasterPassword(*r);
        f.undefinedDocuments = reports::undefinedDocuments(*r);
        f.bedStatements = inpatient::RunBedCalculate::storedStatements(*r);
        f.guardWeakness = db::guard::weakness(*r);
        f.missingIndexes = schema::missingIndexes(*r);
    } catch (const db::DbError& e) {
        noteFailure(e, f);
    }
    return f;
}

// The lines follow the order of the reading: connection, server, version and then, for a matching
// version, each subject in turn. A subject that is wanting adds its line to `out` and a phrase to
// `lacking`, from which the closing verdict is made; a plain warning adds only its line. Nothing
// is queried here, so the same findings give the same text.
QStringList checkLines(const StartFindings& f)
{
    QStringList out;
    out << (f.connected ? QStringLiteral("The data source %1 reaches a database on %2.").arg(f.dataSource, f.engine)
                        : QStringLiteral("The data source %1 reaches no database.").arg(f.dataSource));
    if (!f.settingsExposure.isEmpty())
        out << QStringLiteral("Warning: ") + f.settingsExposure;
    const StartState state = f.state();
    // Whatever else the findings hold was not read or not read to its end, so the error is all
    // that can be told.
    if (state == StartState::NoConnection) {
        out << notConnectedLines(f.errorNumber, f.errorText);
        return out;
    }
    if (!f.server.isEmpty())
        out << QStringLiteral("The program reached the database server ") + f.server +
                   (f.standby ? QStringLiteral(", a standby that only reads: no writable server answered, and saves are "
                                               "refused until one does.")
                              : QStringLiteral(", the primary (writable)."));
    if (!f.writeRefusal.isEmpty())
        out << QStringLiteral("Warning: ") + f.writeRefusal;
    // Every screen still saves, so the program stays ready; the
    // administrator is told what each save costs meanwhile.
    if (!f.unansweredStandby.isEmpty())
        out << QStringLiteral("Warning: ") + db::unansweredStandby(f.server, f.unansweredStandby);
    if (!f.superuserRole.isEmpty())
        out << QStringLiteral("Warning: ") + db::guard::superuserWarning(f.superuserRole);
    out << (f.storedVersion == f.programVersion
                ? QStringLiteral("The database's schema version is %1, as is the program's.").arg(f.storedVersion)
                : QStringLiteral("The database's schema version is %1; the program's is %2.")
                      .arg(f.storedVersion)
                      .arg(f.programVersion));
    // A database at or past SuSeedPosition gets no such warning, whatever the setting holds.
    if (f.storedVersion < schema::SuSeedPosition && !f.suSettingRefusal.isEmpty())
        out << QStringLiteral("Warning: ") + f.suSettingRefusal;
    // Both version mismatches return here, so the code below can count on the fields that
    // examineDatabase() reads last. The other two states are listed rather than covered by a
    // default, which lets a compiler point out a new state.
    switch (state) {
    case StartState::DatabaseNewer:
        out << startwords::ProgramOlder;
        return out;
    case StartState::DatabaseOlder:
        // An empty database holds no version: it is older than any program.
        out << (f.empty ? emptyDatabaseAdvice() : startwords::DatabaseOlder)
            << QStringLiteral("Not ready: the start-up offers \"Initialise Database\".");
        return out;
    case StartState::NoConnection:  // said above
    case StartState::Normal:
        break;
    }
    // Noun phrases that are joined by commas after "but lacks", so each must read on from there:
    // "lacks the hospital's details, a master password".
    QStringList lacking;
    if (f.hospitalName) {
        out << QStringLiteral("The hospital's name is %1.").arg(*f.hospitalName);
    } else {
        out << QStringLiteral("No hospital details are entered (\"Hospital Details\", or %1), so the papers print no "
                              "heading.")
                   .arg(programCommand(QStringLiteral("--first-day")));
        lacking << QStringLiteral("the hospital's details");
    }
    // A missing su is told but not added to `lacking`, which agrees with ready().
    switch (f.su) {
    case StartFindings::Su::Missing:
        out << QStringLiteral("User su does not exist in this database.");
        break;
    case StartFindings::Su::WithoutPassword:
        out << QStringLiteral("User su logs in with an empty password: give su a password in \"User Master\".");
        lacking << QStringLiteral("a password for su");
        break;
    case StartFindings::Su::WithPassword:
        // The cases run in a fixed order: locked out, no refused login, refusals with a password
        // that fits, refusals with one that may not. Each break leaves the switch, so one line
        // comes out, and only the first and the last case add to `lacking`.
        if (f.suLockedOut()) {
            out << QStringLiteral("User su cannot log in with any password: it is not stored as the program's digest "
                                  "(an older installation kept it in a form that can be read back, or kept none). Set "
                                  "it again with %1.")
                       .arg(programCommand(QStringLiteral("--su-password")));
            lacking << QStringLiteral("a password that su can log in with");
            break;
        }
        if (f.suRefusedLogins == 0) {
            out << QStringLiteral("User su has a password.");
            break;
        }
        if (!f.suMayNotFit()) {
            // Mistyped, most likely: the current digest is made only of a
            // password that fits the login box.
            out << QStringLiteral("User su has a password; ") + refusedLoginsOfSu(f) + QLatin1Char('.');
            break;
        }
        out << QStringLiteral("User su has a password; %1. It was stored by an earlier version of the program, "
                                  "which took passwords of any length, so it may be longer than the %2 characters the "
                                  "login box holds: give su a new one with %3.")
                       .arg(refusedLoginsOfSu(f))
                       .arg(password::LoginLength)
                       .arg(programCommand(QStringLiteral("--su-password")));
        lacking << QStringLiteral("a password that su can log in with");
        break;
    }
    // Not wanting for the verdict: su may keep to a few screens on purpose
    // ("n" at --first-day's question), and every paper prints all the same.
    if (f.su != StartFindings::Su::Missing && f.suRightCount > 0) {
        // The count tested above keeps an empty catalogue from reading as "every right (0
        // screens)". With 28 names and 2 of them missing, the other branch says that su holds 26
        // of the 28 rights.
        if (f.suRightsMissing.isEmpty())
            out << QStringLiteral("su holds every right (%1 screens).").arg(f.suRightCount);
        else
            out << QStringLiteral("su holds %1 of the %2 rights, and cannot open %3 until they are given in \"User "
                                  "Master\" (%4 gives su every right).")
                       .arg(f.suRightCount - f.suRightsMissing.size())
                       .arg(f.suRightCount)
                       .arg(f.suRightsMissing.join(QStringLiteral(", ")))
                       .arg(programCommand(QStringLiteral("--first-day")));
    }
    if (f.masterPassword) {
        out << QStringLiteral("The master password is set.");
    } else if (f.plainMasterPassword) {
        // A password in the plain form counts as lacking, just like none: the designer stays
        // closed either way, and only the explanation differs.
        out << schema::plainMasterPasswordNotice() +
                   QStringLiteral(" Set it again with %1: the report designer stays closed until then.")
                       .arg(programCommand(QStringLiteral("--master-password")));
        lacking << QStringLiteral("a master password");
    } else {
        out << QStringLiteral("The master password is not set, so the report designer stays closed: set it with %1.")
                   .arg(programCommand(QStringLiteral("--master-password")));
        lacking << QStringLiteral("a master password");
    }
    const int papers = int(reports::printedDocuments().size());
    if (f.undefinedDocuments.isEmpty()) {
        out << QStringLiteral("The report definitions of all %1 printed papers are stored.").arg(papers);
    } else {
        // Both wordings take the same three values in the same order: how many are missing, how
        // many there are, and their names. One missing of 12 reads "of 1 of the 12 printed papers
        // is missing".
        out << (f.undefinedDocuments.size() == 1
                    ? QStringLiteral("The report definition of %1 of the %2 printed papers is missing: %3.")
                    : QStringLiteral("The report definitions of %1 of the %2 printed papers are missing: %3."))
                   .arg(f.undefinedDocuments.size())
                   .arg(papers)
                   .arg(f.undefinedDocuments.join(QStringLiteral(", ")))
            << QStringLiteral("  The starter kit has them all: %1 loads it again.")
                   .arg(programCommand(QStringLiteral("--first-day")));
        lacking << QStringLiteral("report definitions");
    }
    // Only zero is wanting. The number is told for information and compared with nothing.
    if (f.bedStatements > 0) {
        out << (f.bedStatements == 1 ? QStringLiteral("1 bed-charge statement is stored.")
                                     : QStringLiteral("%1 bed-charge statements are stored.").arg(f.bedStatements));
    } else {
        out << QStringLiteral("No bed-charge statements are stored, so in-patient bills carry no bed or nursing charges.")
            << QStringLiteral("  The starter kit has those of this engine: %1 loads it again.")
                   .arg(programCommand(QStringLiteral("--first-day")));
        lacking << QStringLiteral("bed-charge statements");
    }
    // The text is printed as the guard's own reading worded it; an empty one means there is
    // nothing to report.
    if (!f.guardWeakness.isEmpty()) {
        out << f.guardWeakness;
        lacking << QStringLiteral("the guard of stored queries");
    }
    // Missing indexes leave the verdict alone, since searches still find the same rows without
    // them, only more slowly.
    if (f.missingIndexes.isEmpty())
        out << QStringLiteral("All search indexes are made.");
    else
        out << QStringLiteral("Warning: the search indexes %1 are missing, so the searches they serve read whole tables "
                              "and may be slow. The program makes them at its next start and says what the database "
                              "refuses.")
                   .arg(f.missingIndexes.join(QStringLiteral(", ")));
    // One verdict is given, and the server comes before `lacking`: where no save can succeed, a
    // list of things to enter would send the reader to work that is refused. startCheck() puts its
    // exit codes in the same order.
    if (f.standby)
        // Nothing at all is saved there, printed or not.
        out << QStringLiteral("Not ready: the database server %1 is a standby, which only reads: nothing can be saved "
                              "until it is promoted or the primary is back.")
                   .arg(f.server);
    else if (!f.writeRefusal.isEmpty())
        // Every save is refused there, whatever else stands.
        out << QStringLiteral("Not ready: nothing can be saved on the database server %1 until what the warning "
                              "above names is put right: every save is refused there meanwhile.")
                   .arg(f.server);
    else if (lacking.isEmpty())
        out << QStringLiteral("Ready: the program starts normally and prints every paper.");
    else
        out << QStringLiteral("Not ready to print: the program starts, but lacks ") + lacking.join(QStringLiteral(", ")) +
                   (f.firstDayUnfinished()
                        ? QStringLiteral(". Its first day is not finished: %1 asks for and writes only what of it "
                                         "is missing.")
                              .arg(programCommand(QStringLiteral("--first-day")))
                        : QStringLiteral("."));
    return out;
}

// Says all the lines first and then returns the code of the gravest finding, so a calling script
// learns only the first that applies. A standby holding an empty database, for example, gives
// StandbyOnlyExit and not EmptyDatabaseExit.
int startCheck(const dialogue::Say& say)
{
    const StartFindings f = examineDatabase();
    for (const QString& line : checkLines(f))
        say(line);
    if (!f.connected)
        return NoDatabaseExit;
    if (f.standby)
        return StandbyOnlyExit;
    if (!f.writeRefusal.isEmpty())
        return NoSavesExit;
    if (f.empty)
        return EmptyDatabaseExit;
    // Tested before ready(), which is false in this case too and would blur it into the general 1.
    if (f.firstDayUnfinished())
        return FirstDayUnfinishedExit;
    // The 1 is left for the rest: a version that differs on a database that is not empty, or
    // something lacking that firstDayUnfinished() does not count, such as the master password.
    return f.ready() ? 0 : 1;
}

}  // namespace shell
