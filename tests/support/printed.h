#pragma once

// The documents that saves print, recorded instead of sent to the report
// window.
#include "reports/window/systemreport.h"

#include <QStringList>

#include <functional>

namespace tst {

// While this lives every document printed goes to it: each print is kept as
// "name|key", in order, and `atPrint` (when given) runs at that moment, for
// a test that looks at the screen as the document prints. The printer in
// place before is put back when it goes, so no recorder outlives its test.
class PrintedDocuments {
public:
    using AtPrint = std::function<void(const QString& name, const QString& key)>;

    explicit PrintedDocuments(AtPrint atPrint = {});
    ~PrintedDocuments();
    PrintedDocuments(const PrintedDocuments&) = delete;
    PrintedDocuments& operator=(const PrintedDocuments&) = delete;

    const QStringList& calls() const { return calls_; }  // "name|key"
    QStringList names() const;
    QStringList keys() const;
    void clear() { calls_.clear(); }

private:
    QStringList calls_;
    reports::DocumentPrinter previous_;
};

// A save pressed as its screen's clerk presses it: the messages shown and
// the documents printed before are forgotten, then `save` runs. With a
// `refusal`, that must be the one message shown, the rows `written` reads
// as they were and nothing printed; without one, no message is shown.
// Returns whether the save was to be refused.
bool pressSave(const std::function<void()>& save, const QString& refusal,
               const std::function<QStringList()>& written, PrintedDocuments& printed);

}  // namespace tst
