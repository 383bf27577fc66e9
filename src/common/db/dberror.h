#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failed database operation: the driver's native error number and its
// description, so that a form can show "ERROR No.: " with the text.
class DbError : public std::runtime_error {
public:
    DbError(QString number, QString description)
        : std::runtime_error(description.toStdString()),
          number_(std::move(number)), description_(std::move(description)) {}

    const QString& number() const { return number_; }
    const QString& description() const { return description_; }

private:
    QString number_;
    QString description_;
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
}

}  // namespace db
