#pragma once

#include <QString>

#include <functional>

namespace reports {

// The public printing entry: loads the report `reportName` of the section
// "SYSTEM", runs it with `key` as its first parameter (the number of the
// document, episode, stay, laboratory report or patient, as
// rt::reportKeyText gives it) and shows the result with its Print button.
// Returns "Complete" after a run, and an empty text when no report ran.
QString SystemReport1(const QString& reportName, const QString& key);

// The one hook through which every document prints after its save: the
// report `name` of the section "SYSTEM" with the document's `key`, handed to
// the current document printer (SystemReport1 unless one was set).
void printDocument(const QString& name, const QString& key);

// Replaces the document printer behind printDocument and returns the one it
// replaced; an empty printer restores SystemReport1. Tests record the
// documents a save prints this way instead of opening the report window.
using DocumentPrinter = std::function<void(const QString& name, const QString& key)>;
DocumentPrinter setDocumentPrinter(DocumentPrinter printer);

}  // namespace reports
