// The cost of checking a stored password, which every login, master
// password and protected report pays once: the current digest
// (password::CurrentRounds rounds of PBKDF2-HMAC-SHA256) is chosen so that
// one check costs about 0.1 s on the machine that runs the program; the
// earlier "$" form (20,000 rounds) for comparison. Both run on OpenSSL; the
// third case runs the earlier form's rounds on Qt's QPasswordDigestor, which
// earlier versions used and which is several times slower per round (the
// same digest). "rounds/s" is what a choice of rounds is made from:
// CurrentRounds = 0.1 s x the rate of the current form.
// Then whole logins on SQLite: su's accepted login (the check and the
// counting around it), and the attempt of a name that is no user's, which
// checks no digest and so shows what the counting of failures costs (its
// lock, the count, the forgetting of old names). Printed and never asserted.
#include "benchtables.h"

#include "common/clock.h"
#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/password.h"
#include "guard/registration.h"
#include "shell/login.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString Typed = QStringLiteral("Secret#20");

void check(benchmark::State& state, const QString& stored, int rounds)
{
    for (auto _ : state)
        if (!password::verify(stored, Typed))
            state.SkipWithError("the password was refused");
    state.counters["rounds/s"] = benchmark::Counter(double(rounds), benchmark::Counter::kIsIterationInvariantRate);
}

void currentForm(benchmark::State& state)
{
    check(state, password::hash(Typed), password::CurrentRounds);
}

// "Secret#20" as earlier versions stored it.
void earlierForm(benchmark::State& state)
{
    check(state, QStringLiteral("$kQJ/4xBVIN3UMpJ9+K8"), 20000);
}

void earlierFormOnQt(benchmark::State& state)
{
    const QByteArray salt = QByteArray::fromBase64("kQJ/4xBV");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, Typed.toUtf8(), salt, 20000, 8));
    state.counters["rounds/s"] = benchmark::Counter(20000.0, benchmark::Counter::kIsIterationInvariantRate);
}

void acceptedLogin(benchmark::State& state)
{
    for (auto _ : state)
        if (login::check(QStringLiteral("su"), QString()).outcome != login::Outcome::Accepted)
            state.SkipWithError("su was not accepted");
}

void unknownName(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state)
        if (login::check(QStringLiteral("ghost%1").arg(++n), Typed).outcome != login::Outcome::UnknownUser)
            state.SkipWithError("the name was not refused");
}

}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    QTemporaryDir dir;
    qputenv("CORVALENTA_SETTINGS", dir.filePath(QStringLiteral("corvalenta.ini")).toUtf8());
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    Clock::set(QDateTime(QDate(2026, 12, 14), QTime(9, 15, 30)));
    db::D().configure(QStringLiteral("Driver=SQLite3;Database=%1;Timeout=30000;").arg(dir.filePath(QStringLiteral("bench.db"))));
    {
        db::OpenScope r(db::D().R());
        bench::makeTables(*r);
    }
    benchmark::RegisterBenchmark("Password/CurrentForm", currentForm)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("Password/EarlierForm", earlierForm)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("Password/EarlierFormOnQt", earlierFormOnQt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("Login/Accepted/SQLite", acceptedLogin)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("Login/NameOfNoUser/SQLite", unknownName)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db::D().R().disconnect();
    return 0;
}
