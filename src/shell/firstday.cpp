#include "shell/firstday.h"

#include "common/characters.h"
#include "common/connstring.h"
#include "common/db/asshown.h"
#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "common/password.h"
#include "common/programname.h"
#include "common/runtime.h"
#include "guard/pgguard.h"
#include "inpatient/bedcharges.h"
#include "reports/store/script.h"
#include "schema/hospitaldetails_data.h"
#include "schema/indexes.h"
#include "schema/maintenance.h"
#include "schema/statements.h"
#include "schema/tables.h"
#include "shell/rightcatalogue.h"
#include "shell/startcheck.h"
#include "shell/supassword.h"
#include "shell/usermaster_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <csignal>
#include <optional>

#include <unistd.h>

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
        else if (rt::characterCount(a) > width)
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

// A stop asked for (Ctrl-C, SIGTERM, SIGHUP) while the database is written
// waits until the step under way has committed: each step is one
// transaction or a few whole ones, and a second run finds what the later
// steps would have written (unfinishedSteps). Asked again, the stop comes at
// once, and the database undoes the step under way.
volatile std::sig_atomic_t stopAsked = 0;
const char* stopWords = nullptr;
size_t stopWordsLength = 0;

void stopAfterStep(int sig)
{
    if (stopAsked) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    stopAsked = sig;
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, stopWords, stopWordsLength);
}

class StopAfterStep {
public:
    StopAfterStep()
        : words_(QStringLiteral("\nStopping once the step under way is written, so that the database is left whole; "
                                "stopped again, it stops at once and that step is undone.\n")
                     .toLocal8Bit())
    {
        stopAsked = 0;
        stopWords = words_.constData();
        stopWordsLength = size_t(words_.size());
        struct sigaction sa {};
        sa.sa_handler = stopAfterStep;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        // A signal the program was started to ignore stays ignored: in the
        // background of a script (run.sh's child) SIGINT is, and Ctrl-C
        // reaches it once, as the SIGTERM that run.sh passes on.
        for (size_t i = 0; i < Signals.size(); ++i) {
            sigaction(Signals[i], nullptr, &before_[i]);
            if (before_[i].sa_handler != SIG_IGN)
                sigaction(Signals[i], &sa, nullptr);
        }
    }
    ~StopAfterStep()
    {
        for (size_t i = 0; i < Signals.size(); ++i)
            sigaction(Signals[i], &before_[i], nullptr);
        stopAsked = 0;
    }
    StopAfterStep(const StopAfterStep&) = delete;
    StopAfterStep& operator=(const StopAfterStep&) = delete;

    // The signal that asked for the stop; 0 while none has.
    int asked() const { return stopAsked; }

private:
    static constexpr std::array<int, 3> Signals{SIGINT, SIGTERM, SIGHUP};
    QByteArray words_;
    struct sigaction before_[3] {};
};

// The signal as the user sent it. A script that runs the program in its
// background (run.sh) passes every signal on as SIGTERM, since its child
// ignores SIGINT, and notes in the file CORVALENTA_SIGNAL_NOTE names which
// came to it ("INT", "TERM", "HUP").
int signalSent(int sig)
{
    if (sig != SIGTERM || qEnvironmentVariableIsEmpty("CORVALENTA_SIGNAL_NOTE"))
        return sig;
    QFile note(qEnvironmentVariable("CORVALENTA_SIGNAL_NOTE"));
    if (!note.open(QIODevice::ReadOnly))
        return sig;
    const QByteArray noted = note.readLine(16).trimmed();
    return noted == "INT" ? SIGINT : noted == "HUP" ? SIGHUP : sig;
}

QString signalName(int received)
{
    const int sig = signalSent(received);
    switch (sig) {
    case SIGINT:
        return QStringLiteral("Ctrl-C");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(sig);
    }
}

// "a, b and c".
QString inWords(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// What --first-day writes, and on a database that holds the tables already,
// what of it is still to write.
struct Plan {
    bool tables = false;
    std::optional<QString> suPassword;  // su's, when it is to be stored
    std::optional<QString> masterPassword;  // ... with the tables only
    std::optional<schema::HospitalIdentity> hospital;
    bool everyRight = false;  // su is to be given every right of the catalogue
    bool kit = false;

    // The steps still to write, in words, from `step` (0: the tables or
    // su's password, 1: the hospital's details and su's rights, 2: the kit).
    QStringList still(int step) const
    {
        QStringList out;
        if (step <= 0 && tables)
            out << QStringLiteral("the tables");
        if (step <= 0 && !tables && suPassword)
            out << QStringLiteral("su's password");
        if (step <= 1 && hospital)
            out << QStringLiteral("the hospital's details");
        if (step <= 1 && everyRight)
            out << QStringLiteral("su's rights");
        if (step <= 2 && kit)
            out << QStringLiteral("the starter kit of papers");
        return out;
    }
    bool empty() const { return still(0).isEmpty(); }
};

// What the kit's step says when its stored statements wait for the guard.
QString kitWaits()
{
    return QStringLiteral("The starter kit's report definitions are loaded. Its voucher sections and bed-charge "
                          "statements are stored statements, which run only under the guard of stored texts: \"%1\" "
                          "loads them once the guard is there.")
        .arg(programCommand(QStringLiteral("--first-day")));
}

// The voucher sections that the kit adds, when a database lacks one.
bool lacksInPatientSections(db::Connection& r)
{
    return r.execute(QStringLiteral("select count(distinct trim(Name)) from SectionM where trim(Type) = 'In Patient' "
                                    "and trim(Name) in ('CASH', 'IP Bill Settlement')"))
               .number(0) < 2;
}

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

QString loadStarterKit(db::Connection& c, const QString& folder, QString& waiting)
{
    const QString bed = bedCalculateScriptFor(c);
    if (bed.isEmpty())
        return QStringLiteral("The starter kit holds bed-charge statements for SQLite and PostgreSQL only.");
    // The sections let a journal voucher in the mode "In Patient" take the
    // payments that the in-patient bills count; the setup seeds none of
    // that type. Their lines, and the bed-charge statements', run as stored
    // statements, which the guard of stored texts must hold first.
    QStringList files{QStringLiteral("all-reports.sql")};
    waiting = db::guard::weakness(c);
    if (waiting.isEmpty())
        files << QStringLiteral("in-patient-sections.sql") << bed;
    for (const QString& name : files) {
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

// The hospital's name and address, asked one by one.
schema::HospitalIdentity hospitalIdentity(const dialogue::Ask& ask, const dialogue::Say& say)
{
    say(QStringLiteral("The hospital's name and address head every printed paper."));
    schema::HospitalIdentity h;
    h.name = detail(ask, say, QStringLiteral("Hospital's name: "), QStringLiteral("Name"), true);
    h.add1 = detail(ask, say, QStringLiteral("Address, first line: "), QStringLiteral("Add1"), false);
    h.add2 = detail(ask, say, QStringLiteral("Address, second line: "), QStringLiteral("Add2"), false);
    h.email = detail(ask, say, QStringLiteral("E-mail: "), QStringLiteral("Email"), false);
    return h;
}

// Every right of the catalogue, each once.
QStringList everyRightOf(db::Connection& r)
{
    QStringList rights;
    for (const QString& name : rightCatalogue(r))
        if (!rights.contains(rt::trimBlanks(name)))
            rights << rt::trimBlanks(name);
    return rights;
}

const QString EveryRightQuestion =
    QStringLiteral("Give su every right, so that su can open every screen at once? (Otherwise su opens only Hospital "
                   "Details, Initial Setup and User Master until rights are given there.) [Y/n] ");

// Writes what the plan holds, step by step, each step whole; a stop asked
// for meanwhile ends the run once the step under way is written, saying
// what is still to do. The exit code.
// `rightsGiven` takes how many rights su was given.
int writePlan(const Plan& plan, const StartFindings& found, const dialogue::Say& say, const QString& kitFolder,
              const TerminalSaves& saves, int& rightsGiven)
{
    const StopAfterStep stop;
    const auto stoppedBefore = [&](int step) -> std::optional<int> {
        const int sig = stop.asked();
        const QStringList left = plan.still(step);
        if (!sig || left.isEmpty())
            return std::nullopt;
        say(QStringLiteral("Stopped (%1) once the step under way was written. Still to do: %2. \"%3\" asks for and "
                           "writes only that.")
                .arg(signalName(sig), inWords(left), programCommand(QStringLiteral("--first-day"))));
        saves.sayUnconfirmed(say, QStringLiteral("The new database"));
        return StoppedBySignal + sig;
    };
    saves.sayWaitAhead(say, QStringLiteral("the new database"));

    if (plan.tables) {
        db::OpenScope r(db::D().R());
        // The two passwords are the ones just typed, not the settings'.
        schema::SeedValues seeds = schema::currentSeeds([](const QString&) { return QString(); });
        seeds.suPasswordHash = password::hash(*plan.suPassword);
        seeds.masterPasswordHash = password::hash(*plan.masterPassword);
        const schema::UpdateResult res = schema::updateDatabase(*r, schema::statementList(r->dialect(), seeds));
        if (!res.ok) {
            say(QStringLiteral("Statement %1 failed: %2").arg(res.failedPosition).arg(res.error));
            say(NothingChanged);
            return 1;
        }
        say(QStringLiteral("The tables are made (version %1).").arg(res.toVersion));
        if (const QString notice = schema::indexFailureNotice(res.indexFailures); !notice.isEmpty())
            say(QStringLiteral("Warning: ") + notice);
    } else if (plan.suPassword) {
        if (const QString refused = storeSuPassword(*plan.suPassword); !refused.isEmpty()) {
            say(refused);
            return 1;
        }
        say(QStringLiteral("su's password is stored."));
    }
    if (const std::optional<int> code = stoppedBefore(1))
        return *code;

    if (plan.hospital || plan.everyRight) {
        // The answers of one sitting, stored as one: su is never left with
        // the seeded rights beside the hospital's details, nor the other way
        // round.
        db::OpenScope r(db::D().R());
        db::SaveTransaction tx(*r, {QStringLiteral("HospitalM"), QStringLiteral("UserMenuM"), QStringLiteral("UserMaster")});
        if (plan.hospital)
            schema::writeHospitalIdentity(*r, *plan.hospital);
        if (plan.everyRight) {
            const QStringList rights = everyRightOf(*r);
            writeUserRights(*r, QStringLiteral("su"), rights);
            rightsGiven = int(rights.size());
        }
        tx.commit();
        if (plan.hospital)
            say(QStringLiteral("The hospital's details are stored."));
        if (plan.everyRight)
            say(QStringLiteral("su's rights are stored."));
    }
    if (const std::optional<int> code = stoppedBefore(2))
        return *code;

    if (plan.kit) {
        saves.sayWaitAhead(say, QStringLiteral("the starter kit"));
        db::OpenScope r(db::D().R());
        QString waiting;
        const QString failed = loadStarterKit(*r, kitFolder, waiting);
        if (!failed.isEmpty()) {
            say(failed);
            say(QStringLiteral("The database is set up without the starter kit: \"%1\" loads it again.")
                    .arg(programCommand(QStringLiteral("--first-day"))));
            saves.sayUnconfirmed(say, QStringLiteral("The new database"));
            return 1;
        }
        say(waiting.isEmpty() ? QStringLiteral("The starter kit is loaded: every paper prints, and in-patient bills "
                                               "charge beds by the statements of %1.")
                                    .arg(found.engine)
                              : kitWaits());
    }
    // Nothing is left to stop once the last step is written.
    return 0;
}

// Ends a run that wrote its plan: what su can open, and whether the
// program is ready.
int sayReady(const Plan& plan, const dialogue::Say& say, const TerminalSaves& saves, int rightsGiven)
{
    if (plan.everyRight)
        say(QStringLiteral("su holds every right (%1 screens): after logging in, su opens every screen of the "
                           "menu.")
                .arg(rightsGiven));
    else if (plan.tables)
        say(QStringLiteral("su opens only %1 until rights are given: in \"User Master\" (under Tools) choose the "
                           "user, \"Add >>>\" and \"Save Rights\"; they take effect at the next login.")
                .arg(SeededRights.join(QStringLiteral(", "))));
    saves.sayUnconfirmed(say, QStringLiteral("The new database"));
    db::OpenScope r(db::D().R());
    // On a PostgreSQL server the guard of stored texts takes a superuser:
    // until it is there, no paper prints, and the kit's stored statements
    // wait.
    if (const QString weak = db::guard::weakness(*r); !weak.isEmpty()) {
        say(weak);
        if (lacksInPatientSections(*r) || inpatient::RunBedCalculate::storedStatements(*r) == 0)
            say(QStringLiteral("Then: run \"%1\" again, which loads the rest of the starter kit, start the program "
                               "(%2) and log in as su with the password just chosen.")
                    .arg(programCommand(QStringLiteral("--first-day")), programCommand()));
        else
            say(QStringLiteral("Then: start the program (%1) and log in as su with the password just chosen.")
                    .arg(programCommand()));
        return 0;
    }
    say(QStringLiteral("Ready: start the program (%1) and log in as su with the password just chosen.")
            .arg(programCommand()));
    return 0;
}

// A database that holds the tables: what --first-day writes and it still
// lacks (left so by a run that was stopped, or by "Initialise Database"),
// asked for and written; when it lacks nothing, the kit is offered again.
int finishDatabase(const StartFindings& found, const dialogue::Ask& ask, const dialogue::Say& say,
                   const QString& kitFolder, const TerminalSaves& saves)
{
    bool sections = false;
    {
        db::OpenScope r(db::D().R());
        sections = lacksInPatientSections(*r);
    }
    QStringList lacks;
    if (found.su == StartFindings::Su::WithoutPassword)
        lacks << QStringLiteral("a password for su");
    if (!found.suRightsMissing.isEmpty())
        lacks << QStringLiteral("%1 of su's %2 rights").arg(found.suRightsMissing.size()).arg(found.suRightCount);
    if (!found.hospitalName)
        lacks << QStringLiteral("the hospital's details");
    const bool kit = !found.undefinedDocuments.isEmpty() || found.bedStatements == 0 || sections;
    if (kit)
        lacks << QStringLiteral("papers of the starter kit");
    Plan plan;
    if (!lacks.isEmpty()) {
        say(QStringLiteral("The database holds the program's tables (version %1), but not all that --first-day writes: "
                           "it lacks %2. Only that is asked for and written now; what is there stays as it is.")
                .arg(found.storedVersion)
                .arg(inWords(lacks)));
        if (found.su == StartFindings::Su::WithoutPassword) {
            say(QStringLiteral("su logs in with an empty password. su's password has at most %1 characters, as many "
                               "as the login box holds.")
                    .arg(password::LoginLength));
            plan.suPassword = password(ask, say, QStringLiteral("Password of su"), password::loginLengthRefusal);
        }
        if (!found.suRightsMissing.isEmpty()) {
            say(QStringLiteral("su holds %1 of the %2 rights; su cannot open %3.")
                    .arg(found.suRightCount - found.suRightsMissing.size())
                    .arg(found.suRightCount)
                    .arg(found.suRightsMissing.join(QStringLiteral(", "))));
            plan.everyRight = !no(answer(ask, EveryRightQuestion));
        }
        if (!found.hospitalName) {
            plan.hospital = hospitalIdentity(ask, say);
        }
        plan.kit = kit;
        if (!found.masterPassword)
            // A first master password is set only with the proof that
            // --master-password asks for: it opens every report definition.
            say(QStringLiteral("The master password is not set: \"%1\" sets it.")
                    .arg(programCommand(QStringLiteral("--master-password"))));
    }
    if (plan.empty()) {
        say(QStringLiteral("The database already holds the program's tables (version %1): they stay as they are.")
                .arg(found.storedVersion));
        if (!yes(answer(ask, QStringLiteral("Load the starter kit again (every report definition, the sections of "
                                            "payments against an admission and the bed-charge statements)? [y/N] ")))) {
            say(NothingChanged);
            return 0;
        }
        db::OpenScope r(db::D().R());
        QString waiting;
        const QString failed = loadStarterKit(*r, kitFolder, waiting);
        if (!failed.isEmpty()) {
            say(failed + QLatin1Char(' ') + NothingChanged);
        } else if (!waiting.isEmpty()) {
            say(kitWaits());
            say(waiting);
        } else {
            say(QStringLiteral("The starter kit is loaded."));
        }
        saves.sayUnconfirmed(say, QStringLiteral("The starter kit"));
        return failed.isEmpty() ? 0 : 1;
    }
    int rightsGiven = 0;
    if (const int code = writePlan(plan, found, say, kitFolder, saves, rightsGiven); code != 0)
        return code;
    const int code = sayReady(plan, say, saves, rightsGiven);
    return found.masterPassword ? code : 1;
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
        if (found.startsNormally())
            return finishDatabase(found, ask, say, kitFolder, saves);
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
        Plan plan;
        plan.tables = true;
        plan.kit = true;
        plan.suPassword = password(ask, say, QStringLiteral("Password of su"), password::loginLengthRefusal);
        plan.everyRight = !no(answer(ask, EveryRightQuestion));
        say(QStringLiteral("The master password opens the report designer and every report definition."));
        plan.masterPassword = password(ask, say, QStringLiteral("Master password"));
        plan.hospital = hospitalIdentity(ask, say);
        int rightsGiven = 0;
        if (const int code = writePlan(plan, found, say, kitFolder, saves, rightsGiven); code != 0)
            return code;
        return sayReady(plan, say, saves, rightsGiven);
    } catch (const NoAnswer&) {
        say(QStringLiteral("No answer: the input ended. ") + NothingChanged);
        return 1;
    } catch (const db::DbError& e) {
        say(QStringLiteral("ERROR No.: %1 %2").arg(e.number(), e.description()));
        return 1;
    } catch (const db::SaveRefused& e) {
        say(e.message());
        return 1;
    }
}

}  // namespace shell
