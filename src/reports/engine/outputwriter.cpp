/*
 * Gathers report lines as UTF-8 in memory and passes them to an OutputFile in blocks of about 64
 * KiB. The path is open, writeLine calls, then close, which writes the rest and commits. A failed
 * write sets failed_, which blocks the commit and stays set until the next open.
 */
#include "reports/engine/outputwriter.h"

namespace reports {

namespace {

constexpr size_t FlushAt = 1 << 16;

void appendUtf8(std::string& out, const QString& s)
{
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Most report text is ASCII: copy it straight, and hand anything else to Qt.
    while (i < n && p[i].unicode() < 0x80)
        ++i;
    const size_t start = out.size();
    out.resize(start + size_t(i));
    for (qsizetype k = 0; k < i; ++k)
        out[start + size_t(k)] = char(p[k].unicode());
    if (i < n) {
        const QByteArray rest = QStringView(p + i, n - i).toUtf8();
        out.append(rest.constData(), size_t(rest.size()));
    }
}

}  // namespace

OutputWriter::~OutputWriter() { close(); }

bool OutputWriter::open(const QString& path)
{
    close();
    error_.clear();
    failed_ = false;
    if (!file_.open(path)) {
        error_ = file_.error();
        return false;
    }
    buffer_.reserve(FlushAt + 4096);
    return true;
}

void OutputWriter::writeLine(int indent, const QString& text)
{
    if (!file_.isOpen())
        return;
    if (indent > 0)
        buffer_.append(size_t(indent), ' ');
    appendUtf8(buffer_, text);
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= FlushAt)
        flush();
}

void OutputWriter::flush()
{
    if (!file_.isOpen() || buffer_.empty())
        return;
    if (!file_.write(buffer_.data(), qsizetype(buffer_.size()))) {
        failed_ = true;
        error_ = file_.error();
    }
    // Emptied after a failed write too, so that the buffer cannot go on growing through the rest
    // of the run.
    buffer_.clear();
}

bool OutputWriter::close()
{
    if (!file_.isOpen())
        return !failed_;
    flush();
    // Must follow flush(): the last lines may still be in the buffer, and their failure has to
    // stop the commit.
    if (!failed_ && !file_.commit()) {
        failed_ = true;
        error_ = file_.error();
    }
    file_.discard();
    return !failed_;
}

}  // namespace reports
