#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failed database operation: the driver's native error number and its
// description, so that a form can show "ERROR No.: " with the text, and the
// ODBC SQLSTATE, which tells a lost connection from any other failure.
class DbError : public std::runtime_error {
public:
    DbError(QString number, QString description, QString sqlState = {})
        : std::runtime_error(description.toStdString()),
          number_(std::move(number)), description_(std::move(description)), sqlState_(std::move(sqlState)),
          connectionLost_(isConnectionState(sqlState_)) {}

    const QString& number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& sqlState() const { return sqlState_; }

    // The connection under the statement is gone (its SQLSTATE says so, or
    // the driver found the connection dead): nothing more can run on it.
    bool connectionLost() const { return connectionLost_; }
    void setConnectionLost() { connectionLost_ = true; }

    // SQLSTATE class 08 (connection exception), or PostgreSQL's
    // administrator shutdown, crash shutdown and "cannot connect now".
    static bool isConnectionState(const QString& state)
    {
        return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
               state == QLatin1String("57P02") || state == QLatin1String("57P03");
    }

private:
    QString number_;
    QString description_;
    QString sqlState_;
    bool connectionLost_;
};

// Error numbers of the data environment itself (those of the old ADO layer,
// so that a support person recognises them).
namespace errors {
inline const QString ObjectOpen = QStringLiteral("3705");
inline const QString ObjectClosed = QStringLiteral("3704");
inline const QString NoCurrentRow = QStringLiteral("3021");
inline const QString InvalidUseOfNull = QStringLiteral("94");
inline const QString FieldTooLong = QStringLiteral("524");
inline const QString BadArgument = QStringLiteral("3001");
inline const QString QueryTimeout = QStringLiteral("-2147217871");
// A write refused on a server that only reads (PostgreSQL's SQLSTATE for it).
inline const QString ReadOnlyServer = QStringLiteral("25006");
}

}  // namespace db
