#include "support/printed.h"

#include <utility>

namespace tst {

namespace {

QStringList field(const QStringList& calls, int i)
{
    QStringList out;
    for (const QString& c : calls)
        out << c.section(QLatin1Char('|'), i, i);
    return out;
}

}  // namespace

PrintedDocuments::PrintedDocuments(AtPrint atPrint)
    : previous_(reports::setDocumentPrinter([this, atPrint = std::move(atPrint)](const QString& name, const QString& key) {
          calls_ << name + QLatin1Char('|') + key;
          if (atPrint)
              atPrint(name, key);
      }))
{
}

PrintedDocuments::~PrintedDocuments() { reports::setDocumentPrinter(std::move(previous_)); }

QStringList PrintedDocuments::names() const { return field(calls_, 0); }

QStringList PrintedDocuments::keys() const { return field(calls_, 1); }

}  // namespace tst
