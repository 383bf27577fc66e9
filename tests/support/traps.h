#pragma once

// What a stored query could do to the workstation if nothing held it: write
// a file with the SQLite ODBC driver's blob_export, or load a library and
// run its code with load_extension (the library of marker_extension leaves a
// mark when it is loaded). A test lays the traps, runs the texts where a
// stored query runs, and looks whether either went off.

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace tst {

class Traps {
public:
    Traps() { qputenv("CORVALENTA_TEST_MARK", markPath().toUtf8()); }
    ~Traps() { qunsetenv("CORVALENTA_TEST_MARK"); }
    Traps(const Traps&) = delete;
    Traps& operator=(const Traps&) = delete;

    QString exportPath() const { return dir_.filePath(QStringLiteral("exported.txt")); }
    QString markPath() const { return dir_.filePath(QStringLiteral("loaded.txt")); }

#ifdef MARKER_EXTENSION
    static QString library() { return QStringLiteral(MARKER_EXTENSION); }
#endif

    // Whether a file was written or the library's code ran.
    bool wentOff() const { return QFile::exists(exportPath()) || QFile::exists(markPath()); }

private:
    QTemporaryDir dir_;
};

}  // namespace tst
