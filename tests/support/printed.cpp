/*
 * Diverts printed documents into a list by swapping the process's document printer for a lambda,
 * and checks saves against that list. The constructor keeps the printer it replaces and the
 * destructor hands it back, so nested recorders must end in reverse order. The lambda holds the
 * recorder's address, which therefore has to stay fixed while it is installed.
 */
#include "support/printed.h"

#include "common/ui/msgbox.h"

#include <gtest/gtest.h>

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
          // Recorded before the callback runs, so a callback that reads calls() already finds this
          // document there.
          calls_ << name + QLatin1Char('|') + key;
          if (atPrint)
              atPrint(name, key);
      }))
{
}

PrintedDocuments::~PrintedDocuments() { reports::setDocumentPrinter(std::move(previous_)); }

QStringList PrintedDocuments::names() const { return field(calls_, 0); }

QStringList PrintedDocuments::keys() const { return field(calls_, 1); }

bool pressSave(const std::function<void()>& save, const QString& refusal,
               const std::function<QStringList()>& written, PrintedDocuments& printed)
{
    // Read before the save, as the later comparison needs the rows from before it.
    const QStringList before = written();
    ui::script::clearShown();
    printed.clear();
    save();
    if (refusal.isEmpty()) {
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        // An accepted save is not checked for rows or documents here; what it printed stays in
        // `printed` for the caller.
        return false;
    }
    EXPECT_EQ(ui::script::shown(), QStringList{refusal});
    EXPECT_EQ(written(), before);
    EXPECT_TRUE(printed.calls().isEmpty()) << printed.calls().join(QLatin1Char(',')).toStdString();
    return true;
}

}  // namespace tst
