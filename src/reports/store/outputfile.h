#pragma once

#include <QByteArray>
#include <QString>

namespace reports {

// The one output file `t.prn` that every report run and every export
// replaces. It holds patients' data, so it lies in a folder of the user's
// own: `$XDG_RUNTIME_DIR/corvalenta` while that variable names the user's
// private runtime folder (as the desktop session sets it), otherwise
// `corvalenta/output` in the user's data folder (~/.local/share). Tests set
// a folder of their own, so that parallel runs do not share a file.
QString outputFolder();
QString outputFilePath();

// Sets the folder of the output file; an empty folder means the user's own
// again.
void setOutputFolder(const QString& folder);

// Makes the user's own output folder when it is missing (readable by its
// owner only, as is every folder made on the way), and says why the output
// folder may not take the file: it is a symbolic link, belongs to another
// user, is open to other users, or lies in a folder that others may change.
// Empty when it may (or when a folder set for tests is missing, which the
// opening of the file reports).
QString prepareOutputFolder();

// A file of the output folder, written where only its user can read it: a
// new file, readable and writable by its owner only whatever the umask,
// takes the place of the old one at commit(). Whatever lies at its name,
// a symbolic link planted there included, is replaced, never followed or
// written into; the folder is checked as prepareOutputFolder() checks it,
// on the very folder opened. Uncommitted, the new file is removed.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the new file for `path`; false, with error() set, when the
    // folder cannot be opened or may not take it.
    bool open(const QString& path);
    bool isOpen() const { return file_ >= 0; }
    // False, with error() set, when not all was written.
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // Puts the new file in the place of the old; false, with error() set,
    // when it cannot (the old one then stays).
    bool commit();
    // Removes the new file; the old one stays.
    void discard();
    const QString& error() const { return error_; }

private:
    void fail();

    int folder_ = -1;
    int file_ = -1;
    QByteArray name_;       // the file's name in the folder
    QByteArray temporary_;  // the new file's name until commit()
    QString error_;
};

}  // namespace reports
