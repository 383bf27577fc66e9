// The slowest single calls of SQLite's built-in functions that a stored
// query can make within the lengths that sqliteguard allows while it runs
// (StoredTextLength, StoredPatternLength): each must stay well under a
// second, since the time limit is looked at only between two steps of the
// virtual machine and a function call is one step. Each case is one stored
// query through db::executeStoredSelect on an SQLite database, its values
// made just under the longest text: trim() with the largest set of
// characters that fits, instr() and replace() with a needle half as long
// as the text, LIKE with a pattern of the longest length, and GLOB with a
// pattern of character classes. Printed, never asserted.
#include "common/db/connecting.h"
#include "common/db/connection.h"
#include "guard/registration.h"
#include "guard/sqliteguard.h"
#include "guard/storedsql.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using db::sqliteguard::StoredPatternLength;
using db::sqliteguard::StoredTextLength;

// A text of `n` times the character `c`, as a stored query writes it.
QString repeated(int n, char c) { return QStringLiteral("printf('%.*c', %1, '%2')").arg(n).arg(QLatin1Char(c)); }

struct Case {
    const char* name;
    QString sql;
};

std::vector<Case> cases()
{
    const int text = StoredTextLength - 10;
    // trim() keeps a pointer and a length for each character of its set,
    // within the longest text: about a twelfth of it fits.
    const int set = StoredTextLength / 13;
    const QString classes = QStringLiteral("replace(%1, 'x', '[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz]')")
                                .arg(repeated(10, 'x'));
    return {
        {"trim_largest_set", QStringLiteral("select length(ltrim(%1, %2 || 'a'))").arg(repeated(text, 'a'), repeated(set, 'b'))},
        {"instr_half_needle", QStringLiteral("select instr(%1, %2 || 'b')").arg(repeated(text, 'a'), repeated(text / 2, 'a'))},
        {"replace_half_needle",
         QStringLiteral("select length(replace(%1, %2 || 'b', 'x'))").arg(repeated(text, 'a'), repeated(text / 2, 'a'))},
        {"like_longest_pattern",
         QStringLiteral("select %1 like '%' || %2 || 'b'").arg(repeated(text, 'a'), repeated(StoredPatternLength - 3, 'a'))},
        {"glob_character_classes", QStringLiteral("select %1 glob '*' || %2 || 'b'").arg(repeated(text, 'a'), classes)},
        {"printf_past_the_longest", QStringLiteral("select printf('%.*c', 2000000000, 'a')")},
    };
}

QTemporaryDir* folder;

void run(benchmark::State& state, const QString& sql)
{
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(QStringLiteral("Driver=SQLite3;Database=%1;").arg(folder->filePath(QStringLiteral("bench.db"))));
    c.open();
    for (auto _ : state) {
        try {
            db::executeStoredSelect(c, sql);
        } catch (const db::DbError& e) {
            state.SetLabel(e.description().left(60).toStdString());
        }
    }
    c.close();
}

}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    QTemporaryDir dir;
    folder = &dir;
    for (const Case& c : cases())
        benchmark::RegisterBenchmark(c.name, [sql = c.sql](benchmark::State& s) { run(s, sql); })
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
