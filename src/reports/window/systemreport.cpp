/*
 * Runs named reports in a ReportWriter window for callers that know only a name and up to three
 * keys. The SystemReport functions and SystemRep all go through call(), which finds the window and
 * returns the text its systemReport gives. printDocument asks the replaceable printer first and
 * falls back to SystemReport1 when that is empty.
 */
#include "reports/window/systemreport.h"

#include "common/ui/registry.h"
#include "reports/window/reportwriter.h"

#include <utility>

namespace reports {

namespace {

QString call(const QString& name, const QStringList& keys, bool run)
{
    ui::FormRegistry& r = ui::forms();
    if (!r.has(QStringLiteral("ReportWriter")))
        r.add<ReportWriter>(QStringLiteral("ReportWriter"));
    auto* w = r.access<ReportWriter>(QStringLiteral("ReportWriter"));
    if (!w)
        return {};
    if (w->designerShown()) {
        // The designer's definition and edits stay as they are; the document
        // prints through a window of its own.
        w = new ReportWriter;
        // This window does not come through the registry's access, so its load is run here, before
        // the report is asked for.
        w->runLoad();
    }
    return w->systemReport(name, keys, run);
}

// Created empty at the first call and returned by reference, so printDocument and
// setDocumentPrinter work on the same object.
DocumentPrinter& documentPrinter()
{
    static DocumentPrinter printer;
    return printer;
}

}  // namespace

QString SystemReport1(const QString& reportName, const QString& key) { return call(reportName, {key}, true); }

void printDocument(const QString& name, const QString& key)
{
    if (const DocumentPrinter& printer = documentPrinter())
        printer(name, key);
    else
        SystemReport1(name, key);
}

DocumentPrinter setDocumentPrinter(DocumentPrinter printer)
{
    return std::exchange(documentPrinter(), std::move(printer));
}

QString SystemRep(const QString& name) { return call(name, {}, false); }

QString SystemReport2(const QString& name, const QString& key1, const QString& key2)
{
    return call(name, {key1, key2}, true);
}

QString SystemReport3(const QString& name, const QString& key1, const QString& key2, const QString& key3)
{
    return call(name, {key1, key2, key3}, true);
}

}  // namespace reports
