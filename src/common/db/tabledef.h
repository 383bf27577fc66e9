#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace db {

// Whether two column names name the same column: letter case ignored, as
// the engines read unquoted names, and as QString::compare ignores it. A
// save's rows look their names up hundreds of times, nearly all of them
// plain ASCII names that differ in length or in their first letters, so
// those are told apart here without Qt's Unicode case folding.
inline bool sameColumnName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        // Outside ASCII a letter may fold to an ASCII one (the Kelvin sign
        // to "k"): Qt decides the rest, from the whole character.
        if (x >= 0x80 || y >= 0x80) {
            const qsizetype from = i > 0 && QChar::isHighSurrogate(a[i - 1].unicode()) ? i - 1 : i;
            return a.sliced(from).compare(b.sliced(from), Qt::CaseInsensitive) == 0;
        }
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

enum class ColumnType { Char, Integer, Float, DateTime };

struct ColumnDef {
    QString name;
    ColumnType type;
    int width = 0;  // characters, for Char columns
    // A text whose trailing blanks are part of the value: the engines that
    // pad fixed-width text (PostgreSQL) store it as varchar instead.
    bool keepsBlanks = false;
};

// What some of a table's values mean to a save that merges the changes of
// two workstations to one row (db::saveAsShown): columns that are one value
// to the user (an address's lines, a batch with its expiry and prices),
// never taken part from one desk and part from the other, or columns each
// merged on its own; said with why, once, where the table is declared, so
// that every save of the table meets it.
struct ValueMeaning {
    QStringList columns;
    bool together = false;
    QString why;
};

// A table as data: the CREATE text is made from it, and writers check the
// widths of their text values against it before a statement runs.
struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    // Every column a save of the table compares, grouped or said apart.
    std::vector<ValueMeaning> meanings{};

    int columnIndex(const QString& column) const;
    const ColumnDef& column(const QString& column) const;
    // The meaning declared for a column; none where the table says nothing of it.
    const ValueMeaning* meaningOf(const QString& column) const;
};

// A column's name as a statement writes it: "Group", a reserved word of
// SQL on both engines, in quotes; every other name as it is.
QString columnSql(const QString& name);

}  // namespace db
