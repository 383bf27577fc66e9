#include "reports/store/script.h"

#include "common/characters.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/sqltext.h"
#include "common/db/transaction.h"
#include "guard/storedsql.h"
#include "reports/store/outputfile.h"
#include "reports/store/ownlines.h"
#include "reports/store/storedrows.h"
#include "schema/tables.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

namespace reports {

namespace {

QString literal(const QString& value)
{
    QString v = value;
    return v.replace(QLatin1Char('\''), QStringLiteral("''"));
}

}  // namespace

void WriteRawLine(QIODevice& file, const QString& text)
{
    file.write(text.toUtf8());
    file.write("\r\n", 2);
}

QStringList scriptLines(const ReportDefinition& def, int icode, const QString& time)
{
    const QString name = literal(def.FreportName);
    const QString code = QString::number(icode);
    QStringList lines;
    lines << QStringLiteral("update reportd set active = 'F' where name = '") + name + QLatin1Char('\'')
          << QStringLiteral("update reportm set active = 'F' where name = '") + name + QLatin1Char('\'');
    for (const StoredRow& r : definitionRows(def))
        lines << QStringLiteral("insert into reportD values ('S','REC', ") + code + QStringLiteral(",1,'") + name +
                     QStringLiteral("',") + QString::number(r.sl) + QLatin1Char(',') + QString::number(r.times) +
                     QStringLiteral(",'") + r.key + QStringLiteral("','") + literal(r.detail) + QStringLiteral("')");
    // The script's inserts name no columns, as exported scripts always
    // have: ReportM's values stand in its column order.
    const db::Row master = reportMRow(def);
    QStringList values;
    for (const db::ColumnDef& col : schema::table(QStringLiteral("ReportM")).columns)
        if (master.has(col.name))
            values << literal(master.value(col.name).toString());
    lines << QStringLiteral("insert into ReportM values ('S', '") + literal(time) + QStringLiteral("', ") + code +
                 QStringLiteral(", '") + values.join(QStringLiteral("','")) + QStringLiteral("') ");
    lines << QStringLiteral("update reportd set active = 'T' where active = 'S'")
          << QStringLiteral("update reportm set active = 'T' where active = 'S'");
    return lines;
}

std::optional<QString> exportScript(const ReportDefinition& def)
{
    if (const QString refused = prepareOutputFolder(); !refused.isEmpty())
        return refused;
    OutputFile file;
    if (!file.open(outputFilePath()))
        return file.error();
    int icode = 1;
    try {
        db::OpenScope c(db::D().C());
        icode = highestIcode(*c);
    } catch (const db::DbError&) {
        icode = 1;  // an unreadable database still gives a script
    }
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    for (const QString& line : scriptLines(def, icode, saveTimeText()))
        WriteRawLine(text, line);
    if (!file.write(text.data()) || !file.commit())
        return file.error();
    return std::nullopt;
}

std::vector<ScriptStatement> splitScript(const QByteArray& bytes, db::Engine engine)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);

    std::vector<ScriptStatement> out;
    QString current;
    int line = 1;
    int startLine = 1;
    const auto finish = [&] {
        if (!current.isEmpty())
            out.push_back({startLine, current});
        current.clear();
    };
    // The engine's own reading tells where a line feed ends a statement: in
    // code or after a "--" comment, which may hold an apostrophe of its own
    // ("-- the patient's bill"), it does; inside a literal, a quoted name
    // or a block comment it belongs to what it stands in.
    for (const db::sql::Piece& p : db::sql::read(text, engine)) {
        const bool literal = p.kind == db::sql::Piece::String || p.kind == db::sql::Piece::Name;
        const bool whole = literal
            || (p.kind == db::sql::Piece::Comment && QStringView(text).sliced(p.begin).startsWith(u"/*"));
        for (qsizetype i = p.begin; i < p.end; ++i) {
            const QChar ch = text.at(i);
            if (ch == QLatin1Char('\n')) {
                ++line;
                if (whole) {
                    current += ch;
                } else {
                    finish();
                    startLine = line;
                }
            } else if (ch != QLatin1Char('\r') || literal) {
                current += ch;
            }
        }
    }
    finish();
    return out;
}

QString scriptPath(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty())
        return fileName;
    const bool endsInSeparator = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
    return endsInSeparator ? folder + fileName : folder + QLatin1Char('/') + fileName;
}

QString ScriptFailure::describe() const
{
    // A kit's script says in a comment on its first statement what it is
    // for; the statement's beginning shows it beside the database's words.
    constexpr int Shown = 200;
    const QString text = statement.simplified();
    QString out = QStringLiteral("line %1: ").arg(line) + message;
    if (!text.isEmpty())
        out += QStringLiteral("\n\n") + (rt::characterCount(text) > Shown ? rt::cutToWidth(text, Shown) + QStringLiteral("...") : text);
    return out;
}

std::optional<ScriptFailure> runScript(db::Connection& c, const QByteArray& bytes, QString* lineBuffer)
{
    const db::Engine engine = c.dialect().engine;
    db::SaveTransaction tx(c, {QStringLiteral("ReportM"), QStringLiteral("ReportD")});
    for (const ScriptStatement& s : splitScript(bytes, engine)) {
        if (lineBuffer)
            *lineBuffer = s.text;
        // Comments and blanks alone run nothing.
        if (db::sql::tokensOf(s.text, db::sql::read(s.text, engine)).empty())
            continue;
        // Whoever may import is whoever may store report texts: a line runs
        // under the rules of such a text, but for the definitions' own
        // lines and the printing switches, which the program writes.
        try {
            if (const std::optional<OwnLine> own = ownLine(s.text, engine))
                writeOwnLine(c, *own);
            else
                db::executeStoredChange(c, s.text);
        } catch (const db::DbError& e) {
            return ScriptFailure{s.line, s.text, e.description()};
        }
    }
    tx.commit();
    return std::nullopt;
}

std::optional<QString> importScript(const QString& path, QString& lineBuffer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray bytes = file.readAll();
    file.close();

    std::optional<ScriptFailure> failure;
    try {
        db::OpenScope c(db::D().C());
        failure = runScript(*c, bytes, &lineBuffer);
    } catch (const db::DbError& e) {
        failure = ScriptFailure{0, {}, e.description()};
    }
    lineBuffer.clear();
    if (failure)
        return failure->line ? failure->describe() : failure->message;
    return std::nullopt;
}

}  // namespace reports
