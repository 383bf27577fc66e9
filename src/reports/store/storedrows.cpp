/*
 * Translates a report definition into the rows that store it and applies stored rows back to a
 * definition. Two tables, one of single values and one of lists, pair each key with a member of
 * ReportDefinition; definitionRows walks them to write, and loaders() builds from them the lookup
 * that applyStoredRow uses to read. A new field of either kind therefore needs one entry in its
 * table to go both ways. Queries are handled apart, as pieces that are joined again by appending,
 * so rows have to be applied in their Sl order to a definition that starts empty. reportMRow
 * builds the ReportM row, and checkWidths refuses values that do not fit.
 */
#include "reports/store/storedrows.h"

#include "common/characters.h"
#include "common/clock.h"
#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "common/db/namedrow.h"
#include "common/password.h"
#include "common/runtime.h"
#include "schema/tables.h"

#include <QHash>

#include <cmath>
#include <functional>
#include <span>
#include <utility>

namespace reports {

namespace {

using RD = ReportDefinition;

// How a single value is read back.
enum class Conv { Switch, TrailingBlanks, Number, Trimmed };

// Exactly one of `text` and `sw` is set, and a set `sw` is what marks a switch. `conv` matters
// only when reading; definitionRows writes a text field as it stands.
struct SingleKey {
    QString key;
    QString RD::*text = nullptr;
    int RD::*sw = nullptr;
    Conv conv = Conv::Switch;
};

SingleKey textKey(const QString& key, QString RD::*field, Conv conv) { return {key, field, nullptr, conv}; }
SingleKey switchKey(const QString& key, int RD::*field) { return {key, nullptr, field, Conv::Switch}; }

// The single keys in the order in which they are written.
const std::vector<SingleKey>& singleKeys()
{
    // Built once, on the first call, and shared by the writer and the loaders.
    static const std::vector<SingleKey> keys = [] {
        std::vector<SingleKey> k;
        k.push_back(switchKey(QStringLiteral("DATA"), &RD::DispDataHead));
        QString RD::*rules[] = {&RD::L1, &RD::L2, &RD::L3, &RD::L4, &RD::L5, &RD::L6};
        // The keys count from 1 and the array from 0: i = 0 pairs "L1" with RD::L1.
        for (int i = 0; i < 6; ++i)
            k.push_back(textKey(QStringLiteral("L%1").arg(i + 1), rules[i], Conv::TrailingBlanks));
        QString RD::*texts[] = {&RD::Text1, &RD::Text2, &RD::Text3, &RD::Text4, &RD::Text5,
                                &RD::Text6, &RD::Text7, &RD::Text8, &RD::Text9};
        for (int i = 0; i < 9; ++i)
            k.push_back(textKey(QStringLiteral("TEXT%1").arg(i + 1), texts[i], Conv::TrailingBlanks));
        k.push_back(textKey(QStringLiteral("LeftM"), &RD::LeftMargin, Conv::Number));
        k.push_back(switchKey(QStringLiteral("FWindows"), &RD::FWindows));

        // A font row's keys end in its number, with "P" before it for the
        // rows of the texts.
        const auto fontRowKeys = [&k](std::span<const FontRowFields> rows, const QString& mark) {
            for (size_t i = 0; i < rows.size(); ++i) {
                // The first row of the texts gets "P1", hence "FFontP1"; the first row of the
                // switches gets "1", hence "FFont1".
                const QString n = mark + QString::number(i + 1);
                const FontRowFields& r = rows[i];
                k.push_back(textKey(QStringLiteral("FFont") + n, r.font, Conv::Trimmed));
                k.push_back(textKey(QStringLiteral("FSize") + n, r.size, Conv::Number));
                k.push_back(switchKey(QStringLiteral("FBold") + n, r.bold));
                k.push_back(switchKey(QStringLiteral("FUline") + n, r.underline));
                k.push_back(switchKey(QStringLiteral("FItalic") + n, r.italic));
            }
        };
        fontRowKeys(textFontRows(), QStringLiteral("P"));
        fontRowKeys(switchFontRows(), QString());
        return k;
    }();
    return keys;
}

// A list is stored as one row per entry, and its key is repeated in each of them.
struct ListKey {
    QString key;
    QStringList RD::*list;
    // The statement list whose blank lines are left out, with the entries
    // of this list at their index; null for the other lists.
    QStringList RD::*statements = nullptr;
    bool cut = false;  // entries longer than the column are cut to it
};

// The lists in the order in which they are written.
const std::vector<ListKey>& listKeys()
{
    // The font and size lists name the statement list they belong to, so a blank statement takes
    // its font and size with it and the three stay aligned.
    static const std::vector<ListKey> keys = {
        {QStringLiteral("f1"), &RD::f1},
        {QStringLiteral("f2"), &RD::f2, nullptr, true},
        {QStringLiteral("Lwidth"), &RD::LWidth},
        {QStringLiteral("LSpace"), &RD::LSpace},
        {QStringLiteral("LTotal"), &RD::LTotal},
        {QStringLiteral("LGroup"), &RD::LGroup},
        {QStringLiteral("Lpara"), &RD::Lpara},
        {QStringLiteral("Lparafmt"), &RD::LparaFmt},
        {QStringLiteral("LparaState"), &RD::LparaState},
        {QStringLiteral("LparaDisp"), &RD::LparaDisp},
        {QStringLiteral("LFormat"), &RD::LFormat},
        {QStringLiteral("LMultiLine"), &RD::LMultiLine, &RD::LMultiLine},
        {QStringLiteral("LMFont"), &RD::LMFont, &RD::LMultiLine},
        {QStringLiteral("LMSize"), &RD::LMSize, &RD::LMultiLine},
        {QStringLiteral("LMultiLine0"), &RD::LMultiLine0, &RD::LMultiLine0},
        {QStringLiteral("LMFont0"), &RD::LMFont0, &RD::LMultiLine0},
        {QStringLiteral("LMSize0"), &RD::LMSize0, &RD::LMultiLine0},
    };
    return keys;
}

bool isBlankLine(const QString& s) { return rt::trimBlanks(s).isEmpty(); }

// A stored piece of a query as it was written: its first QueryPieceLength characters.
QString queryPiece(const QString& stored) { return stored.left(rt::unitsOfCharacters(stored, QueryPieceLength)); }

QString switchText(int v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

using Apply = std::function<void(RD&, const QString&)>;

// What the loader does with each of the 107 keys.
const QHash<QString, Apply>& loaders()
{
    static const QHash<QString, Apply> table = [] {
        QHash<QString, Apply> t;
        for (const SingleKey& k : singleKeys()) {
            // Switches are settled here, so the choice by `conv` below sees text fields only, and
            // its default serves Conv::Trimmed.
            if (k.sw) {
                t.insert(k.key, [f = k.sw](RD& d, const QString& v) { d.*f = switchValue(v); });
                continue;
            }
            const auto f = k.text;
            switch (k.conv) {
            case Conv::TrailingBlanks:
                t.insert(k.key, [f](RD& d, const QString& v) { d.*f = withoutTrailingBlanks(v); });
                break;
            case Conv::Number:
                t.insert(k.key, [f](RD& d, const QString& v) { d.*f = numberText(v); });
                break;
            default:
                t.insert(k.key, [f](RD& d, const QString& v) { d.*f = rt::trimBlanks(v); });
                break;
            }
        }
        // Each row adds its piece to the end, so rows out of order would scramble the query, and a
        // second load into the same definition would double it.
        t.insert(QStringLiteral("Q1"), [](RD& d, const QString& v) { d.Q1 += queryPiece(v); });
        t.insert(QStringLiteral("Q2"), [](RD& d, const QString& v) { d.Q2 += queryPiece(v); });
        // Entries are appended without regard to their stored Sl, so their order in the definition
        // is the order in which the rows are applied.
        for (const ListKey& k : listKeys())
            t.insert(k.key, [f = k.list](RD& d, const QString& v) { (d.*f).append(rt::trimBlanks(v)); });
        t.insert(QStringLiteral("f1"), [](RD& d, const QString& v) { d.f1.append(rt::trimBlanks(v)); });
        return t;
    }();
    return table;
}

// A ReportM column as the definition names it (for the message that
// refuses a value too long); a column the designer does not name keeps its own.
QString reportMFieldName(const QString& column)
{
    // Only columns whose name differs from the field's are listed; they are matched without regard
    // to case.
    static const std::pair<const char*, const char*> fields[] = {
        {"Section", "FSection"}, {"Name", "FreportName"}, {"DBName", "TDB"}, {"pwd", "Pwd"}, {"SUPwd", "SuPwd"}};
    for (const auto& [col, field] : fields)
        if (column.compare(QLatin1String(col), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(field);
    return column;
}

db::DbError tooLong(const QString& field, int width, qsizetype given)
{
    return db::DbError(db::errors::FieldTooLong, db::tooLongText(field, width, int(given)));
}

}  // namespace

int singleKeyCount() { return int(singleKeys().size()); }

// Any number that does not round to zero counts as on: "1" and "-1" both give 1, while "0.5"
// rounds to the even 0 and gives 0.
int switchValue(const QString& text)
{
    return rt::roundHalfEven(rt::val(text)) != 0 ? 1 : 0;
}

QString numberText(const QString& text) { return rt::plainNumber(rt::val(text)); }

QString withoutTrailingBlanks(const QString& text)
{
    // Only plain spaces at the end go; leading spaces stay, since they place the text: "  ab  "
    // gives "  ab", and a text of spaces alone gives an empty one.
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == QLatin1Char(' '))
        --e;
    return text.left(e);
}

QStringList queryPieces(const QString& query)
{
    return rt::piecesOf(query, QueryPieceLength);
}

// Single values come first, then the pieces of Q1 and Q2, then the lists. A single value has Sl 1
// and Times 1, a query piece has its index from 0 in both, and a list entry has its index from 0
// as Sl and the length of the list as Times.
std::vector<StoredRow> definitionRows(const ReportDefinition& def)
{
    std::vector<StoredRow> rows;
    for (const SingleKey& k : singleKeys())
        rows.push_back({k.key, 1, 1, k.sw ? switchText(def.*k.sw) : def.*k.text});
    for (const auto& [key, query] : {std::pair{QStringLiteral("Q1"), &def.Q1}, std::pair{QStringLiteral("Q2"), &def.Q2}}) {
        const QStringList pieces = queryPieces(*query);
        for (int i = 0; i < pieces.size(); ++i)
            rows.push_back({key, i, i, pieces[i]});
    }
    for (const ListKey& k : listKeys()) {
        const QStringList& list = def.*k.list;
        for (int i = 0; i < list.size(); ++i) {
            // With LMultiLine holding "a", "" and "b", rows are written for Sl 0 and 2, both with
            // Times 3, and entry 1 of LMFont and LMSize is left out too. Loading then gives "a"
            // and "b" at 0 and 1, with their fonts and sizes beside them. An entry past the end of
            // the statement list is kept.
            if (k.statements) {
                const QStringList& lines = def.*k.statements;
                if (i < lines.size() && isBlankLine(lines[i]))
                    continue;
            }
            // Only a list marked `cut` is shortened here; a long entry of another list stays
            // whole, so that checkWidths can refuse it instead of losing its end.
            rows.push_back({k.key, i, int(list.size()), k.cut ? rt::cutToWidth(list[i], DetailWidth) : list[i]});
        }
    }
    return rows;
}

// Q1 and Q2 are cut to the column's width here because ReportD holds them whole, in pieces.
// Active, Code and Icode are left out: the one who writes the row supplies them, as writeVersion
// does.
db::Row reportMRow(const ReportDefinition& d)
{
    // The L and Text columns of ReportM take only these fixed marks, such as "L1" and "T1"; the
    // real rules and texts are in ReportD under their own keys.
    const auto fixed = [](const char* s) { return QString::fromLatin1(s); };
    return {{QStringLiteral("Section"), d.FSection},
            {QStringLiteral("Name"), d.FreportName},
            {QStringLiteral("DBName"), d.TDB},
            {QStringLiteral("pwd"), password::storedForm(d.Pwd)},
            {QStringLiteral("Q1"), rt::cutToWidth(d.Q1, ReportMQueryWidth)},
            {QStringLiteral("SLNo"), switchText(d.SLNo)},
            {QStringLiteral("Q2"), rt::cutToWidth(d.Q2, ReportMQueryWidth)},
            {QStringLiteral("TLineSpacing"), d.TLineSpacing},
            {QStringLiteral("TPageLength"), d.TPageLength},
            {QStringLiteral("TPageWidth"), d.TPageWidth},
            {QStringLiteral("TopMargin"), d.TopMargin},
            {QStringLiteral("BottomMargin"), d.BottomMargin},
            {QStringLiteral("SUPwd"), password::storedForm(d.SuPwd)},
            {QStringLiteral("DispReportName"), switchText(d.DispReportName)},
            {QStringLiteral("DispPageDate"), switchText(d.DispPageDate)},
            {QStringLiteral("CGroupDisplay"), switchText(d.CGroupDisplay)},
            {QStringLiteral("SLGrp"), switchText(d.SLGrp)},
            {QStringLiteral("CPageHeader"), switchText(d.CPageHeader)},
            {QStringLiteral("CGrpHEader"), switchText(d.CGrpHeader)},
            {QStringLiteral("CAllData"), switchText(d.CAllData)},
            {QStringLiteral("CEndofPage"), switchText(d.CEndofPage)},
            {QStringLiteral("CFinalLine"), switchText(d.CFinalLine)},
            {QStringLiteral("L1"), fixed("L1")},
            {QStringLiteral("L2"), fixed("L2")},
            {QStringLiteral("L3"), fixed("L3")},
            {QStringLiteral("L4"), fixed("L4")},
            {QStringLiteral("L5"), fixed("L5")},
            {QStringLiteral("L6"), fixed("L6")},
            {QStringLiteral("CDataRow"), switchText(d.CDataRow)},
            {QStringLiteral("Check1"), switchText(d.Check1)},
            {QStringLiteral("Check2"), switchText(d.Check2)},
            {QStringLiteral("Check3"), switchText(d.Check3)},
            {QStringLiteral("Text1"), fixed("T1")},
            {QStringLiteral("Text2"), fixed("T2")},
            {QStringLiteral("Text3"), fixed("T3")},
            {QStringLiteral("Check4"), switchText(d.Check4)},
            {QStringLiteral("Check5"), switchText(d.Check5)},
            {QStringLiteral("Text4"), fixed("T4")},
            {QStringLiteral("Text5"), fixed("T5")}};
}

QString saveTimeText() { return rt::timeText(Clock::time()); }

int highestIcode(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select Max(Icode) from ReportM"));
    // Max over an empty table still gives one row, holding null, so the null test is what yields 0
    // there.
    if (rs.eof() || rs.isNull(0))
        return 0;
    const double v = rs.number(0);
    // Tested before the conversion, because turning a double outside int's range into an int is
    // undefined. 32767 is returned as it is; 32768 gives 1.
    if (!std::isfinite(v) || v < -32768 || v > 32767)
        return 1;
    return int(v);
}

// Throws at the first value that is too long, looking at the ReportM row before the others. Widths
// are counted in characters, not in QString's units, so a character outside the basic plane counts
// once.
void checkWidths(const std::vector<StoredRow>& rows, const db::Row& reportM)
{
    const db::TableDef& m = schema::table(QStringLiteral("ReportM"));
    for (const auto& [column, value] : reportM.values()) {
        const db::ColumnDef& col = m.column(column);
        const int given = rt::characterCount(value.toString());
        // Only Char columns have a width to keep; a value for a column of another type passes
        // unmeasured.
        if (col.type == db::ColumnType::Char && given > col.width)
            throw tooLong(reportMFieldName(col.name), col.width, given);
    }
    for (const StoredRow& r : rows) {
        const int given = rt::characterCount(r.detail);
        if (given <= DetailWidth)
            continue;
        // Sl 1 with Times 1 marks a single value: a list entry at index 1 needs a list of at least
        // two, so its Times is 2 or more. The message counts from 1, so the LFormat entry with Sl
        // 2 and Times 5 is named "LFormat (entry 3)".
        const bool listEntry = r.sl != 1 || r.times != 1;
        throw tooLong(listEntry ? QStringLiteral("%1 (entry %2)").arg(r.key).arg(r.sl + 1) : r.key, DetailWidth, given);
    }
}

bool applyStoredRow(ReportDefinition& def, const QString& key, const QString& detail)
{
    // The key must match exactly, case and blanks included. An unknown one leaves the definition
    // unchanged and gives false, so the caller decides what a strange row means.
    const auto it = loaders().constFind(key);
    if (it == loaders().constEnd())
        return false;
    (*it)(def, detail);
    return true;
}

}  // namespace reports
