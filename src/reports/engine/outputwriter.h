#pragma once

#include "reports/store/outputfile.h"

#include <QString>

#include <string>

namespace reports {

// The report's output file: one line per call, each in UTF-8 (so that every
// name prints as stored) and ended by CR LF. Written privately as a new
// file (see OutputFile), it replaces the old one when closed whole.
class OutputWriter {
public:
    OutputWriter() = default;
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Opens `path` for writing; false, with error() set, when it cannot.
    bool open(const QString& path);
    bool isOpen() const { return file_.isOpen(); }
    const QString& error() const { return error_; }

    // Writes `indent` blanks, the text and CR LF. Nothing when not open.
    void writeLine(int indent, const QString& text);
    // Flushes and puts the file in place; false when the data could not all
    // be written (the old file then stays).
    bool close();

private:
    void flush();

    OutputFile file_;
    std::string buffer_;
    QString error_;
    bool failed_ = false;
};

}  // namespace reports
