#pragma once

// A PDF file read back as text with pdftotext (poppler-utils), for
// comparing printed pages with the lines of an output file.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pdftest {

inline bool havePdftotext() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// Lines that say something, without the blanks that all of them start with
// (the paper's left margin, or the sheet's) and without trailing blanks.
inline QStringList printedLines(const QStringList& lines)
{
    QStringList kept;
    qsizetype indent = -1;
    for (const QString& l : lines) {
        const QString t = l.trimmed();
        if (t.isEmpty())
            continue;
        const qsizetype lead = l.indexOf(t.at(0));
        indent = indent < 0 ? lead : std::min(indent, lead);
        kept << l;
    }
    for (QString& l : kept) {
        l = l.mid(indent);
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    }
    return kept;
}

inline QString pdftotext(const QStringList& args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of a PDF file as `pdftotext -layout` reads them, each a list of
// printedLines. A fixed-pitch paper is read at the pitch of its characters,
// measured on the longest word of the file (`-fixed`), so that every
// character lands in its own column rather than where pdftotext guesses.
inline std::vector<QStringList> pdfPages(const QString& pdf)
{
    const QString boxes = pdftotext({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    double pitch = 0;
    qsizetype longest = 0;
    for (auto m = word.globalMatch(boxes); m.hasNext();) {
        const auto w = m.next();
        const qsizetype n = w.captured(3).size();
        if (n > longest) {
            longest = n;
            pitch = (w.captured(2).toDouble() - w.captured(1).toDouble()) / double(n);
        }
    }
    const QString text = pdftotext({QStringLiteral("-layout"), QStringLiteral("-fixed"), QString::number(pitch, 'f', 4), pdf,
                                    QStringLiteral("-")});
    QStringList sheets = text.split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed.
    if (!sheets.isEmpty() && sheets.last().trimmed().isEmpty())
        sheets.removeLast();
    std::vector<QStringList> pages;
    for (const QString& page : sheets)
        pages.push_back(printedLines(page.split(QLatin1Char('\n'))));
    return pages;
}

}  // namespace pdftest
