#include "common/db/recordset.h"

#include "common/db/dberror.h"
#include "common/runtime.h"

namespace db {

QString Recordset::fieldName(int i) const
{
    if (i < 0 || i >= fieldCount())
        throw DbError(errors::BadArgument, QStringLiteral("Item cannot be found in the collection."));
    return names_[i];
}

int Recordset::sqlType(int i) const
{
    fieldName(i);  // the same range check
    return size_t(i) < sqlTypes_.size() ? sqlTypes_[size_t(i)] : 0;
}

bool Recordset::isFixedChar(int i) const
{
    const int t = sqlType(i);
    return t == 1 /* SQL_CHAR */ || t == -8 /* SQL_WCHAR */;
}

void Recordset::move(int rows)
{
    const long target = long(pos_) + rows;
    if (target < 0 || target > rowCount())
        throw DbError(errors::NoCurrentRow,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    pos_ = int(target);
}

const QVariant& Recordset::cell(int field) const
{
    if (pos_ < 0 || pos_ >= rowCount())
        throw DbError(errors::NoCurrentRow,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (field < 0 || field >= fieldCount())
        throw DbError(errors::BadArgument, QStringLiteral("Item cannot be found in the collection."));
    return rows_[size_t(pos_)][field];
}

QVariant Recordset::value(int field) const { return cell(field); }

static void throwNull()
{
    throw DbError(errors::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
}

QString Recordset::text(int field) const
{
    const QVariant& v = cell(field);
    if (!v.isValid())
        throwNull();
    return rt::valueText(v);
}

QString Recordset::textOr(int field, const QString& fallback) const
{
    const QVariant& v = cell(field);
    return v.isValid() ? rt::valueText(v) : fallback;
}

double Recordset::number(int field) const
{
    const QVariant& v = cell(field);
    if (!v.isValid())
        throwNull();
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return rt::val(v.toString());
    default:
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : rt::val(v.toString());
    }
}

QDateTime Recordset::dateTime(int field) const
{
    const QVariant& v = cell(field);
    if (!v.isValid())
        throwNull();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QDateTime dt = rt::parseStoredDateTime(v.toString());
    if (!dt.isValid())
        throw DbError(errors::BadArgument, QStringLiteral("Type mismatch: '%1' is not a date").arg(v.toString()));
    return dt;
}

QDate Recordset::date(int field) const { return dateTime(field).date(); }

}  // namespace db
