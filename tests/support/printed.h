#pragma once

// The documents that saves print, recorded instead of sent to the report
// window.
#include "reports/window/systemreport.h"

#include <QStringList>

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

}  // namespace tst
