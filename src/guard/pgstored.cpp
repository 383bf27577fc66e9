#include "guard/pgstored.h"

#include "common/db/dberror.h"
#include "common/db/interrupt.h"
#include "common/db/odbcexec.h"
#include "common/db/sqltext.h"
#include "common/programname.h"
#include "common/db/schemachanges.h"
#include "guard/pgguard.h"
#include "guard/pgkept.h"
#include "guard/pgprotocol.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace db::pgstored {

namespace {

using guard::quotedName;

// The text as the server reads it before anything is bound: each "?"
// marker stands for a Null.
QString withNulls(const QString& text, const QVariantList& params)
{
    if (params.isEmpty())
        return text;
    QString out;
    for (const sql::Piece& p : sql::read(text, Engine::PostgreSQL)) {
        const QString piece = text.mid(p.begin, p.end - p.begin);
        out += p.kind == sql::Piece::Code ? QString(piece).replace(QLatin1Char('?'), QStringLiteral("NULL")) : piece;
    }
    return out;
}

// The text with its "?" markers written as `mark` writes the n-th (as
// PostgreSQL's own statements mark their values, $1, $2, ...).
QString numbered(const QString& text, const QVariantList& params, const std::function<QString(int)>& mark)
{
    if (params.isEmpty())
        return text;
    QString out;
    int n = 0;
    for (const sql::Piece& p : sql::read(text, Engine::PostgreSQL)) {
        const QString piece = text.mid(p.begin, p.end - p.begin);
        if (p.kind != sql::Piece::Code) {
            out += piece;
            continue;
        }
        for (const QChar ch : piece)
            out += ch == QLatin1Char('?') ? mark(++n) : QString(ch);
    }
    if (n != params.size())
        throw DbError(errors::BadArgument,
                      QStringLiteral("The query has %1 places for values, and %2 values were given: %3")
                          .arg(n)
                          .arg(params.size())
                          .arg(text));
    return out;
}

// The text without the semicolon it ends with (and the blanks and comments
// around it): the server runs a query as a subquery, which takes none, and
// refuses a text it cannot read so.
QString withoutLastSemicolon(const QString& text)
{
    const std::vector<sql::Piece> pieces = sql::read(text, Engine::PostgreSQL);
    std::optional<qsizetype> end;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->kind == sql::Piece::Separator)
            end = it->begin;
        else if (!(it->kind == sql::Piece::Comment && it->closed) &&
                 !(it->kind == sql::Piece::Code && text.mid(it->begin, it->end - it->begin).trimmed().isEmpty()))
            break;
    }
    return end ? text.left(*end) : text;
}

// A value as the text the server reads it from.
QVariant asText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().isNull() ? QStringLiteral("") : v.toString();
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return v.toString();
    }
}

// A name as PostgreSQL's XML mapping wrote it ("_x003F_column_x003F_"
// stands for "?column?").
QString unescapedName(const QString& xmlName)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4,8})_"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(xmlName); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += xmlName.mid(at, m.capturedStart() - at);
        const char32_t code = char32_t(m.captured(1).toUInt(nullptr, 16));
        out += QString::fromUcs4(&code, 1);
        at = m.capturedEnd();
    }
    return out + xmlName.mid(at);
}

// The column type that a name of PostgreSQL's XML mapping of SQL types
// stands for, without its length or precision (a column of the query that
// has one fits it all the same).
QString columnType(const QString& xmlType)
{
    static const QHash<QString, QString> plain{
        {QStringLiteral("INTEGER"), QStringLiteral("integer")}, {QStringLiteral("SMALLINT"), QStringLiteral("smallint")},
        {QStringLiteral("BIGINT"), QStringLiteral("bigint")},   {QStringLiteral("REAL"), QStringLiteral("real")},
        {QStringLiteral("DOUBLE"), QStringLiteral("double precision")},
        {QStringLiteral("BOOLEAN"), QStringLiteral("boolean")}, {QStringLiteral("DATE"), QStringLiteral("date")},
        {QStringLiteral("XML"), QStringLiteral("xml")}};
    if (const auto it = plain.constFind(xmlType); it != plain.constEnd())
        return *it;
    const QStringList parts = xmlType.split(QLatin1Char('.'));
    if (parts.size() == 4 && (parts[0] == QLatin1String("UDT") || parts[0] == QLatin1String("Domain")))
        return quotedName(unescapedName(parts[2])) + QLatin1Char('.') + quotedName(unescapedName(parts[3]));
    const QString base = xmlType.section(QLatin1Char('_'), 0, 0);
    const bool withZone = xmlType.section(QLatin1Char('_'), 1, 1) == QLatin1String("WTZ");
    if (base == QLatin1String("CHAR"))
        return QStringLiteral("bpchar");
    if (base == QLatin1String("VARCHAR"))
        return QStringLiteral("character varying");
    if (base == QLatin1String("NUMERIC"))
        return QStringLiteral("numeric");
    if (base == QLatin1String("TIMESTAMP"))
        return withZone ? QStringLiteral("timestamp with time zone") : QStringLiteral("timestamp without time zone");
    if (base == QLatin1String("TIME"))
        return withZone ? QStringLiteral("time with time zone") : QStringLiteral("time without time zone");
    throw DbError(errors::BadArgument, QStringLiteral("A column of the query has a type the program cannot read: %1").arg(xmlType));
}

struct ResultColumn {
    QString name;
    QString type;
};

// The columns of a query as the server described them (query_to_xmlschema).
std::vector<ResultColumn> resultColumns(const QString& xmlSchema)
{
    std::vector<ResultColumn> out;
    QXmlStreamReader xml(xmlSchema);
    bool inRow = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("complexType"))
            inRow = xml.attributes().value(QLatin1String("name")) == QLatin1String("RowType");
        else if (xml.isEndElement() && xml.name() == QLatin1String("complexType"))
            inRow = false;
        else if (inRow && xml.isStartElement() && xml.name() == QLatin1String("element"))
            out.push_back({unescapedName(xml.attributes().value(QLatin1String("name")).toString()),
                           columnType(xml.attributes().value(QLatin1String("type")).toString())});
    }
    if (xml.hasError())
        throw DbError(errors::BadArgument, QStringLiteral("The server's description of the query cannot be read: %1").arg(xml.errorString()));
    return out;
}

// The guard's weakness on a connection, learnt once per physical
// connection: only a superuser can change it, and none works at the
// workstation.
void requireGuard(Connection& c)
{
    static std::mutex mutex;
    static QHash<const Connection*, int> sound;  // the physical connection found sound
    {
        std::lock_guard lock(mutex);
        if (sound.value(&c, -1) == c.physicalSerial())
            return;
    }
    QString weak;
    {
        interrupt::Pause pause;
        weak = guard::weakness(c);
    }
    if (!weak.isEmpty())
        throw DbError(errors::BadArgument, weak);
    std::lock_guard lock(mutex);
    sound.insert(&c, c.physicalSerial());
}

// What the server said of a stored query, learnt once for each text (and
// number of values) until the schema changes, so that the query itself runs
// in one round trip and the text is not read again: its columns, how the
// guard's read measures each column ('t' a text, 'b' binary data, 'o'
// another type whose size varies, 'f' a type of at most `fixedBytes` bytes
// as text between them), the text with each value written as a cast of its
// text to the type the server reads it as (`typed`), the cursor's select
// around the cap (`selectHead`, `selectTail`), and `cap`, the bytes that the
// measured columns of a row of it are expected to take at most: as small as
// most rows are at first, and as large as the largest row the server
// measured since (up to LargestCap).
struct Description {
    std::size_t columns = 0;
    long long fixedBytes = 0;
    QString typed;
    QString shape;
    QString selectHead;
    QString selectTail;
    long long cap = 0;
    int values = 0;
    // The names the text mentions: a change of one of its tables lets the
    // description go (schemachanges.h).
    QSet<QString> names;
    // Whether the server keeps the text's read between runs (pgkept.h): not
    // once its read took more than a kept read may.
    bool keepRead = true;
    // The rows its last run returned: the first piece asks for not many
    // more (the driver makes room for as many rows as a fetch asks for);
    // -1 before its first run.
    long long lastRows = -1;
    // Whether every row of its last run was no larger than the cap.
    bool lastFitted = false;
};

// A piece of rows no larger than the cap holds PieceBytes / cap of them: a
// cap past LargestCap would make a result of many small rows come a few
// rows a round trip; rows larger than that are measured on the server,
// which makes each piece of them as large as a piece may be.
constexpr long long FirstCap = 128;
// The rows the first piece of a text's first run asks for.
constexpr long long FirstPieceRows = 1000;
constexpr long long LargestCap = PieceBytes / 1024;

// How read measures a column of the type, and the most bytes as text of a
// type whose size is fixed.
char measureOf(const QString& type, long long& fixedBytes)
{
    static const QHash<QString, int> fixed{
        {QStringLiteral("smallint"), 6},
        {QStringLiteral("integer"), 11},
        {QStringLiteral("bigint"), 20},
        {QStringLiteral("real"), 15},
        {QStringLiteral("double precision"), 24},
        {QStringLiteral("boolean"), 1},
        {QStringLiteral("date"), 13},
        {QStringLiteral("time without time zone"), 15},
        {QStringLiteral("time with time zone"), 21},
        {QStringLiteral("timestamp without time zone"), 32},
        {QStringLiteral("timestamp with time zone"), 40},
    };
    if (const auto it = fixed.constFind(type); it != fixed.constEnd()) {
        fixedBytes += *it;
        return guard::measures::Fixed;
    }
    if (type == QLatin1String("bpchar") || type == QLatin1String("character varying") ||
        type == QLatin1String("\"pg_catalog\".\"text\"") || type == QLatin1String("\"pg_catalog\".\"name\""))
        return guard::measures::Text;
    if (type == QLatin1String("\"pg_catalog\".\"bytea\""))
        return guard::measures::Binary;
    return guard::measures::Other;
}

class Descriptions {
public:
    std::shared_ptr<const Description> find(const QString& key)
    {
        std::lock_guard lock(mutex_);
        if (const odbc::SchemaChanges changes = odbc::schemaChangesSince(generation_); !changes.none())
            known_.removeIf([&](const auto& entry) { return changes.touch(entry.value()->names); });
        return known_.value(key);
    }
    void keep(const QString& key, std::shared_ptr<const Description> d)
    {
        std::lock_guard lock(mutex_);
        if (known_.size() > 1000)
            known_.clear();
        known_.insert(key, std::move(d));
    }
    // A row of `bytes` (as the server measured the whole row) came: later
    // runs expect one as large.
    void grown(const QString& key, long long bytes)
    {
        std::lock_guard lock(mutex_);
        const auto it = known_.find(key);
        if (it == known_.end())
            return;
        auto d = std::make_shared<Description>(**it);
        d->cap = std::clamp<long long>((long long)std::bit_ceil(std::uint64_t(std::max<long long>(bytes, 1))), d->cap,
                                       LargestCap);
        *it = std::move(d);
    }
    // A run returned `rows` rows, each no larger than the cap or not.
    void returned(const QString& key, long long rows, bool fitted)
    {
        std::lock_guard lock(mutex_);
        const auto it = known_.find(key);
        if (it == known_.end() || ((*it)->lastRows == rows && (*it)->lastFitted == fitted))
            return;
        auto d = std::make_shared<Description>(**it);
        d->lastRows = rows;
        d->lastFitted = fitted;
        *it = std::move(d);
    }
    // Its read took more than the server keeps of one.
    void notKept(const QString& key)
    {
        std::lock_guard lock(mutex_);
        const auto it = known_.find(key);
        if (it == known_.end() || !(*it)->keepRead)
            return;
        auto d = std::make_shared<Description>(**it);
        d->keepRead = false;
        *it = std::move(d);
    }
    void forget(const QString& key)
    {
        std::lock_guard lock(mutex_);
        known_.remove(key);
    }

private:
    std::mutex mutex_;
    int generation_ = odbc::schemaGeneration();
    QHash<QString, std::shared_ptr<const Description>> known_;
};

Descriptions& descriptions()
{
    static Descriptions d;
    return d;
}

// The server reads the text as one query that runs as a subquery, without
// running it (a text of several statements, or one that writes, is refused
// here), and says its columns and the types of its values.
std::atomic<int> describedTexts{0};

std::shared_ptr<const Description> described(Connection& c, const QString& sql, const QVariantList& params)
{
    ++describedTexts;
    const QString text = withoutLastSemicolon(sql);
    const Recordset rs = c.execute(QStringLiteral("select columns, parameters from corvalenta_guard.describe(?, ?, ?)"),
                                   {withNulls(text, params),
                                    numbered(text, params, [](int n) { return QStringLiteral("$%1").arg(n); }),
                                    int(params.size())});
    const std::vector<ResultColumn> columns = resultColumns(rs.value(0).toString());
    if (columns.empty())
        throw DbError(errors::BadArgument, QStringLiteral("The query returns no columns: %1").arg(sql));
    QStringList types;
    for (const QJsonValue& type : QJsonDocument::fromJson(rs.value(1).toString().toUtf8()).array())
        types << type.toString();
    if (types.size() != params.size())
        throw DbError(errors::BadArgument,
                      QStringLiteral("The server did not say which types the query's values are: %1").arg(sql));
    auto d = std::make_shared<Description>();
    d->columns = columns.size();
    // Each value as a cast of its text to the type the server reads it as.
    d->typed = numbered(text, params, [&](int n) { return QStringLiteral("($%1::%2)").arg(n).arg(types.at(n - 1)); });
    QString shape;
    QStringList outputs, definitions, places;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        shape += QLatin1Char(measureOf(columns[i].type, d->fixedBytes));
        outputs << QStringLiteral("c%1 as %2").arg(i + 1).arg(quotedName(columns[i].name));
        definitions << QStringLiteral("c%1 %2").arg(i + 1).arg(columns[i].type);
    }
    for (qsizetype i = 0; i < params.size(); ++i)
        places << QStringLiteral("?");
    d->shape = shape;
    d->values = int(params.size());
    d->names = odbc::namesIn(text, Engine::PostgreSQL);
    d->selectHead = QStringLiteral("select %1 from corvalenta_guard.read(?, array[%2]::text[], ")
                        .arg(outputs.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
    d->selectTail = QStringLiteral(") as t(%1)").arg(definitions.join(QStringLiteral(", ")));
    d->cap = FirstCap;
    return d;
}

DbError guardMissing(const DbError& e)
{
    return DbError(errors::BadArgument,
                   QStringLiteral("Stored queries are not run: the database lacks the functions they run through (%1). "
                                  "An administrator of the PostgreSQL server runs, as a superuser in the program's "
                                  "database, the statements that \"%2\" prints.")
                       .arg(e.description(), programCommand(QStringLiteral("--guard-sql"))));
}

// Whether the call of the guard's function failed because the database
// lacks it, not because of what the text itself names (a schema, a
// function or a table that does not exist fails with the same SQLSTATE):
// the server names the guard's schema, and, where the connection can still
// ask, the guard is found weak there now.
bool guardFunctionMissing(Connection& c, const DbError& e)
{
    const QString& state = e.sqlState();
    if ((state != QLatin1String("3F000") && state != QLatin1String("42883") && state != QLatin1String("42P01")) ||
        !e.description().contains(QLatin1String("corvalenta_guard")))
        return false;
    if (c.inTransaction())
        return true;  // the failed call ended the caller's transaction: nothing more can be asked
    interrupt::Pause pause;
    try {
        return !guard::weakness(c).isEmpty();
    } catch (const DbError&) {
        return true;
    }
}

// The values of a stored text as the guard's functions take them.
QVariantList guardValues(const QString& marked, const QVariantList& params, QStringList& places)
{
    QVariantList values{marked};
    for (const QVariant& p : params) {
        places << QStringLiteral("?");
        values << asText(p);
    }
    return values;
}

// Whether the server's error says that what was learnt of a text (its
// columns, the types of its values) no longer fits its tables: a syntax
// error or a rule of the tables (class 42: an operator for the type a value
// was read as, a column, a table, a type that differs), or a kept read
// whose result changed (0A000).
bool noLongerFits(const DbError& e)
{
    return e.sqlState().startsWith(QLatin1String("42")) || e.sqlState() == QLatin1String("0A000");
}

const QString Cursor = QStringLiteral("corvalenta_stored");

// Lets go of the workstation's cursor where the rows did not all come.
void closeCursor(Connection& c)
{
    interrupt::Pause pause;
    try {
        c.execute(QStringLiteral("close %1").arg(Cursor));
    } catch (const DbError&) {
        // Gone with its transaction, or with the connection.
    }
}

// One round trip of the pieces after the first: its statements, the rows of
// the one that fetches appended to `gathered` within the bounds.
std::vector<Recordset> piece(Connection& c, const QString& statements, int fetches, Gathering& gathered,
                             long long& resident, const QString& sql)
{
    odbc::ResultBound bound(std::size_t(StoredResultRows - gathered.rows()), std::size_t(StoredResultBytes),
                            gathered.bytes(), resident);
    try {
        std::vector<Recordset> results = c.executeEach(statements, {}, &gathered, fetches);
        resident = bound.residentAtStart();
        return results;
    } catch (const DbError&) {
        refuseIfOutgrown(bound, sql, StoredUse::Query);
        throw;
    }
}

// The rows of the query as `d` describes it, fetched as pgstored.h says:
// the first piece in the round trip that runs the query, the rest after it.
Recordset fetched(Connection& c, const QString& key, const Description& d, const QString& name,
                  const QVariantList& params, const QString& sql, std::chrono::milliseconds allowed, TimeLimit limit,
                  std::chrono::steady_clock::time_point started)
{
    const auto inTime = [&] {
        if (allowed.count() > 0 && std::chrono::steady_clock::now() - started >= allowed)
            throw timedOut(sql, limit);
    };
    QVariantList values{d.typed};
    for (const QVariant& p : params)
        values << asText(p);
    const auto columns = (long long)d.columns;
    const long long rowBytes = d.cap + d.fixedBytes + PerValueBytes * columns;
    const long long firstRows = std::clamp<long long>(
        std::min(FirstPieceBytes / rowBytes, std::max(FirstPieceRows, d.lastRows + d.lastRows / 4 + 1)), 1,
        guard::ReadRows + 1);
    const long long rows = std::clamp<long long>(PieceBytes / rowBytes, 1, guard::ReadRows + 1);
    Gathering gathered;
    const auto whole = [&](bool fitted) {
        descriptions().returned(key, gathered.rows(), fitted);
        return gathered.result();
    };
    long long resident = -1;
    // A text whose last run fitted the first piece runs as one statement,
    // its rows read's own result: no cursor, no steps around it, and the
    // driver holds at most as many rows as a first piece holds at the cap
    // (wholeRows). The server refuses it (Outgrown) before any row leaves
    // when it no longer fits, and it runs again through the cursor below:
    // a text runs twice only when its result outgrew the first piece, or
    // its rows the cap, since its last run.
    const long long wholeRows = std::clamp<long long>(FirstPieceBytes / rowBytes, 1, guard::ReadRows + 1);
    if (d.lastFitted && d.lastRows <= wholeRows) {
        const bool small = d.lastRows <= guard::SmallRows;
        odbc::ResultBound bound{std::size_t(StoredResultRows), std::size_t(StoredResultBytes)};
        try {
            // A result of many rows comes faster in the driver's simple
            // round trip (its values written into the text, as it writes
            // them into the cursor's statements below), which it takes for
            // a text of two statements; the second, empty, returns no
            // columns.
            c.executeEach(d.selectHead +
                              guard::readTail(d.shape, d.cap, QString::number(wholeRows), small, name, d.keepRead) +
                              d.selectTail + (small ? QString() : QStringLiteral("; select")),
                          values, &gathered, 0);
            return whole(true);
        } catch (const DbError& e) {
            if (e.sqlState() != guard::states::Outgrown) {
                refuseIfOutgrown(bound, sql, StoredUse::Query);
                throw;
            }
            descriptions().returned(key, wholeRows + 1, false);
            inTime();
            gathered = Gathering();
        }
    }
    std::vector<Recordset> results;
    {
        odbc::ResultBound bound{std::size_t(StoredResultRows), std::size_t(StoredResultBytes)};
        try {
            // The call is joined, not filled in by arg(): the text's own
            // column names may hold a "%" and a digit, which arg() would fill.
            results = c.executeEach(QStringLiteral("declare %1 scroll cursor with hold for ").arg(Cursor) + d.selectHead +
                                        guard::readTail(d.shape, d.cap, {}, false, name, d.keepRead) + d.selectTail +
                                        QStringLiteral("; select corvalenta_guard.ready('%1', %2, %3, %4); "
                                                       "fetch forward %5 from %1; select corvalenta_guard.done('%1')")
                                            .arg(Cursor, QString::number(columns), QString::number(StoredResultBytes),
                                                 QString::number(PieceBytes), QString::number(firstRows)),
                                    values, &gathered, 1);
        } catch (const DbError&) {
            // The server may have run all four statements and kept the
            // cursor past its round trip before the workstation gave up on
            // the piece: it must not stand in the way of the next query.
            closeCursor(c);
            refuseIfOutgrown(bound, sql, StoredUse::Query);
            throw;
        }
        resident = bound.residentAtStart();
    }
    if (!results.at(2).value(0).toBool())
        return whole(true);
    // The cursor outlived the round trip: it goes once the rows are in, or
    // now when they do not come.
    try {
        const QStringList planned = results.at(0).value(0).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (planned.isEmpty()) {
            // Every row was as small as expected: pieces of as many rows.
            for (bool more = true; more;) {
                inTime();
                more = piece(c,
                             QStringLiteral("fetch forward %1 from %2; select corvalenta_guard.done('%2')")
                                 .arg(rows)
                                 .arg(Cursor),
                             0, gathered, resident, sql)
                           .at(1)
                           .value(0)
                           .toBool();
            }
            return whole(true);
        }
        // The server measured every row: its largest, then each piece's rows.
        descriptions().grown(key, planned.first().toLongLong());
        for (qsizetype i = 1; i < planned.size(); ++i) {
            inTime();
            QString statements = QStringLiteral("fetch forward %1 from %2").arg(planned[i], Cursor);
            if (i == 1)
                statements.prepend(QStringLiteral("move absolute 0 in %1; ").arg(Cursor));
            if (i + 1 == planned.size())
                statements += QStringLiteral("; close %1").arg(Cursor);
            piece(c, statements, 0, gathered, resident, sql);
        }
        return whole(false);
    } catch (...) {
        closeCursor(c);
        throw;
    }
}

}  // namespace

int descriptionsMade() { return describedTexts.load(); }

Recordset readOnly(Connection& c, const QString& sql, const QVariantList& params, TimeLimit limit)
{
    requireGuard(c);
    const QString key = c.dataSource() + QLatin1Char('\n') + QString::number(params.size()) + QLatin1Char('\n') + sql;
    const auto allowed = timeLimit(limit);
    interrupt::Deadline deadline(allowed);
    const auto started = std::chrono::steady_clock::now();
    try {
        for (int attempt = 0;; ++attempt) {
            std::shared_ptr<const Description> d = descriptions().find(key);
            const bool learnt = bool(d);
            if (!d) {
                d = described(c, sql, params);
                descriptions().keep(key, d);
            }
            const QString name = keptName(d->typed, d->shape, d->cap, d->values);
            if (d->keepRead)
                beforeKeptRun(c, name);
            try {
                Recordset rows = fetched(c, key, *d, name, params, sql, allowed, limit, started);
                if (d->keepRead && !afterKeptRun(c, name, true))
                    descriptions().notKept(key);
                return rows;
            } catch (const DbError& e) {
                if (d->keepRead)
                    afterKeptRun(c, name, false);
                // What was learnt of the text no longer fits its tables
                // (another workstation changed a column's type, say: the
                // server then reads a value as the type it was and finds no
                // operator, or a column where there is none): it is learnt
                // again and run once more, where the transaction still
                // serves. A text just described fails for itself.
                if (learnt && noLongerFits(e)) {
                    descriptions().forget(key);
                    if (attempt == 0 && !c.inTransaction() && !deadline.expired())
                        continue;
                }
                throw;
            }
        }
    } catch (const DbError& e) {
        if (deadline.expired())
            throw timedOut(sql, limit);
        if (guardFunctionMissing(c, e))
            throw guardMissing(e);
        if (e.sqlState() == guard::states::NotOneStatement || e.sqlState() == QLatin1String("42P11"))
            throw notOneStatement(sql);
        // The server's refusal of a result larger than the workstation's
        // bounds, in the words of those bounds.
        if (e.sqlState() == guard::states::TooManyRows)
            throw sizeRefused(sql, StoredUse::Query, StoredSize::Rows);
        if (e.sqlState() == guard::states::TooLarge)
            throw sizeRefused(sql, StoredUse::Query, StoredSize::Memory);
        throw;
    }
}

void change(Connection& c, const QString& text, const QVariantList& params, TimeLimit limit)
{
    requireGuard(c);
    QStringList places;
    const QString marked = numbered(text, params, [](int n) { return QStringLiteral("$%1").arg(n); });
    const QVariantList values = guardValues(marked, params, places);
    const QString call =
        QStringLiteral("call corvalenta_guard.change(?, array[%1]::text[])").arg(places.join(QStringLiteral(", ")));
    interrupt::Deadline deadline(timeLimit(limit));
    try {
        c.execute(call, values);
    } catch (const DbError& e) {
        if (deadline.expired())
            throw timedOut(text, limit, QStringLiteral("statement"));
        if (guardFunctionMissing(c, e))
            throw guardMissing(e);
        if (e.sqlState() == guard::states::NotOneStatement)
            throw notOneStatement(text);
        throw;
    }
}

}  // namespace db::pgstored
