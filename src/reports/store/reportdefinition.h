#pragma once

#include "common/db/boundsql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace reports {

// The current version of a name as it is stored: every column of its
// current ReportM and ReportD rows, as text, in a fixed order. What a
// definition keeps of the version it shows, to tell at its save whether
// another workstation saved the name since.
struct StoredVersion {
    QString name;
    QStringList rows;  // empty: the name has no current version
    QString savedAt;   // the time of day of that save (ReportM.Code)
    bool operator==(const StoredVersion&) const = default;
};

// One report definition as the report window holds it: the queries, the
// column and parameter lists, the statements run before and after the data,
// the page format, texts, rule lines, fonts and the passwords. The fields
// bear the names of the designer controls that show them; the defaults are
// those of a window that has just opened.
//
// Switches are 0 or 1. Page-format numbers and font sizes are kept as text,
// as typed, and read as numbers where they are used.
struct ReportDefinition {
    // Identity.
    QString FSection;
    QString FreportName;
    // Passwords as typed in the designer, or as a load left them (their
    // stored form); a save stores a typed one as its digest.
    QString Pwd;
    QString SuPwd;  // kept with the definition, compared by nobody
    QString TDB = QStringLiteral("RW");
    // The stored version this definition shows: the one it was loaded from
    // (read just before it), or the one its last save wrote; an empty one
    // when it shows none. The report window's definition keeps it, so that
    // its save writes only over that version; a definition that does not
    // (none: a tool's) is loaded and saved without it.
    std::optional<StoredVersion> shownVersion;

    // Queries: the main one and the working copy with its placeholders.
    QString Q1;
    QString Q2;
    // How Q1 runs when the parameter substitution made it: with the values
    // bound to its "?" markers. Kept with the text it was made for, so that
    // a query typed or imported over it since runs as it then stands.
    struct FilledRun {
        QString text;
        db::BoundSql run;
        bool operator==(const FilledRun&) const = default;
    };
    FilledRun Q1Run;

    // Column lists, one entry per column of the result of Q1.
    QStringList f1;
    QStringList f2;
    QStringList LWidth;
    QStringList LSpace;
    QStringList LTotal;
    QStringList LGroup;
    QStringList LFormat;

    // Parameters, one entry per placeholder of Q2.
    QStringList Lpara;
    QStringList LparaFmt;
    QStringList LparaState;
    QStringList LparaDisp;

    // Header statements (run before the data) and their fonts and sizes.
    QStringList LMultiLine0;
    QStringList LMFont0;
    QStringList LMSize0;
    // Footer statements (run after the data) and their fonts and sizes.
    QStringList LMultiLine;
    QStringList LMFont;
    QStringList LMSize;
    // The statements with the parameters filled in; rebuilt before each run.
    QStringList LMultiLineTmp0;
    QStringList LMultiLineTmp;
    // What each footer block runs, its lines joined and then filled in as
    // one text, at the index of the block's "end" line (empty elsewhere);
    // rebuilt with LMultiLineTmp.
    QStringList LBlockTmp;
    // How each entry of LMultiLineTmp0, LMultiLineTmp and LBlockTmp runs,
    // at the same index, as Q1Run for Q1. Rebuilt with them; an entry that
    // is missing, or made for another text, runs its text as it stands.
    QList<FilledRun> LMultiLineRun0;
    QList<FilledRun> LMultiLineRun;
    QList<FilledRun> LBlockRun;

    // Page format.
    QString TPageLength = QStringLiteral("72");
    QString TPageWidth = QStringLiteral("79");
    QString TopMargin = QStringLiteral("3");
    QString BottomMargin = QStringLiteral("3");
    QString TLineSpacing = QStringLiteral("0");
    QString LeftMargin = QStringLiteral("0");

    // Switches.
    int DispDataHead = 1;
    int DispReportName = 0;
    int DispPageDate = 0;
    int CGroupDisplay = 1;
    int SLGrp = 0;
    int SLNo = 1;
    int CPageHeader = 1;
    int CGrpHeader = 1;
    int CDataRow = 0;
    int CAllData = 1;
    int CEndofPage = 1;
    int CFinalLine = 1;
    int FWindows = 0;
    int Check1 = 0;
    int Check2 = 0;
    int Check3 = 0;
    int Check4 = 0;
    int Check5 = 0;

    // Page header lines 1 to 6 and footer lines 7 to 9.
    QString Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9;

    // Rule lines.
    QString L1 = defaultRule(), L2 = defaultRule(), L3 = defaultRule(),
            L4 = defaultRule(), L5 = defaultRule(), L6 = defaultRule();

    // Font sets 1 to 5: whole report, data heading and totals, report name,
    // page number and date, group name. Set 2's size is `Fsize2`.
    QString FFont1 = defaultFont(), FFont2 = defaultFont(), FFont3 = defaultFont(),
            FFont4 = defaultFont(), FFont5 = defaultFont();
    QString FSize1 = defaultSize(), Fsize2 = defaultSize(), FSize3 = defaultSize(),
            FSize4 = defaultSize(), FSize5 = defaultSize();
    int FBold1 = 0, FBold2 = 0, FBold3 = 0, FBold4 = 0, FBold5 = 0;
    int FUnderline1 = 0, FUnderline2 = 0, FUnderline3 = 0, FUnderline4 = 0, FUnderline5 = 0;
    int FItalic1 = 0, FItalic2 = 0, FItalic3 = 0, FItalic4 = 0, FItalic5 = 0;

    // Font sets P1 to P9, for Text1 to Text9.
    QString FFontP1 = defaultFont(), FFontP2 = defaultFont(), FFontP3 = defaultFont(),
            FFontP4 = defaultFont(), FFontP5 = defaultFont(), FFontP6 = defaultFont(),
            FFontP7 = defaultFont(), FFontP8 = defaultFont(), FFontP9 = defaultFont();
    QString FSizeP1 = defaultSize(), FSizeP2 = defaultSize(), FSizeP3 = defaultSize(),
            FSizeP4 = defaultSize(), FSizeP5 = defaultSize(), FSizeP6 = defaultSize(),
            FSizeP7 = defaultSize(), FSizeP8 = defaultSize(), FSizeP9 = defaultSize();
    int FBoldP1 = 0, FBoldP2 = 0, FBoldP3 = 0, FBoldP4 = 0, FBoldP5 = 0, FBoldP6 = 0,
        FBoldP7 = 0, FBoldP8 = 0, FBoldP9 = 0;
    int FUnderlineP1 = 0, FUnderlineP2 = 0, FUnderlineP3 = 0, FUnderlineP4 = 0,
        FUnderlineP5 = 0, FUnderlineP6 = 0, FUnderlineP7 = 0, FUnderlineP8 = 0,
        FUnderlineP9 = 0;
    int FItalicP1 = 0, FItalicP2 = 0, FItalicP3 = 0, FItalicP4 = 0, FItalicP5 = 0,
        FItalicP6 = 0, FItalicP7 = 0, FItalicP8 = 0, FItalicP9 = 0;

    bool operator==(const ReportDefinition&) const = default;

    static QString defaultRule() { return QString(79, QLatin1Char('_')); }
    static QString defaultFont() { return QStringLiteral("Fixedsys"); }
    static QString defaultSize() { return QStringLiteral("12"); }

    // A font set by value, for readers that pick a set by number.
    struct FontSet {
        QString font;
        QString size;
        int bold = 0;
        int underline = 0;
        int italic = 0;
        bool operator==(const FontSet&) const = default;
    };
    // Sets 1 to 5 (0 for any other number).
    FontSet fontSet(int n) const {
        switch (n) {
        case 1: return {FFont1, FSize1, FBold1, FUnderline1, FItalic1};
        case 2: return {FFont2, Fsize2, FBold2, FUnderline2, FItalic2};
        case 3: return {FFont3, FSize3, FBold3, FUnderline3, FItalic3};
        case 4: return {FFont4, FSize4, FBold4, FUnderline4, FItalic4};
        case 5: return {FFont5, FSize5, FBold5, FUnderline5, FItalic5};
        default: return {};
        }
    }
    // Sets P1 to P9, the fonts of Text1 to Text9.
    FontSet textFontSet(int p) const {
        switch (p) {
        case 1: return {FFontP1, FSizeP1, FBoldP1, FUnderlineP1, FItalicP1};
        case 2: return {FFontP2, FSizeP2, FBoldP2, FUnderlineP2, FItalicP2};
        case 3: return {FFontP3, FSizeP3, FBoldP3, FUnderlineP3, FItalicP3};
        case 4: return {FFontP4, FSizeP4, FBoldP4, FUnderlineP4, FItalicP4};
        case 5: return {FFontP5, FSizeP5, FBoldP5, FUnderlineP5, FItalicP5};
        case 6: return {FFontP6, FSizeP6, FBoldP6, FUnderlineP6, FItalicP6};
        case 7: return {FFontP7, FSizeP7, FBoldP7, FUnderlineP7, FItalicP7};
        case 8: return {FFontP8, FSizeP8, FBoldP8, FUnderlineP8, FItalicP8};
        case 9: return {FFontP9, FSizeP9, FBoldP9, FUnderlineP9, FItalicP9};
        default: return {};
        }
    }
    // Text1 to Text9 by number (empty for any other number).
    QString text(int n) const {
        const QString* t[] = {&Text1, &Text2, &Text3, &Text4, &Text5,
                              &Text6, &Text7, &Text8, &Text9};
        return n >= 1 && n <= 9 ? *t[n - 1] : QString();
    }
    // L1 to L6 by number (empty for any other number).
    QString rule(int n) const {
        const QString* l[] = {&L1, &L2, &L3, &L4, &L5, &L6};
        return n >= 1 && n <= 6 ? *l[n - 1] : QString();
    }
};

// Where the fields of one font row lie in a definition, for the code that
// walks every row (the stored rows, the page-format frame).
struct FontRowFields {
    QString ReportDefinition::*font;
    QString ReportDefinition::*size;
    int ReportDefinition::*bold;
    int ReportDefinition::*underline;
    int ReportDefinition::*italic;
};

// Sets 1 to 5, the fonts of the page-format switches.
inline const std::array<FontRowFields, 5>& switchFontRows()
{
    using RD = ReportDefinition;
    static const std::array<FontRowFields, 5> rows = {{
        {&RD::FFont1, &RD::FSize1, &RD::FBold1, &RD::FUnderline1, &RD::FItalic1},
        {&RD::FFont2, &RD::Fsize2, &RD::FBold2, &RD::FUnderline2, &RD::FItalic2},
        {&RD::FFont3, &RD::FSize3, &RD::FBold3, &RD::FUnderline3, &RD::FItalic3},
        {&RD::FFont4, &RD::FSize4, &RD::FBold4, &RD::FUnderline4, &RD::FItalic4},
        {&RD::FFont5, &RD::FSize5, &RD::FBold5, &RD::FUnderline5, &RD::FItalic5},
    }};
    return rows;
}

// Sets P1 to P9, the fonts of Text1 to Text9.
inline const std::array<FontRowFields, 9>& textFontRows()
{
    using RD = ReportDefinition;
    static const std::array<FontRowFields, 9> rows = {{
        {&RD::FFontP1, &RD::FSizeP1, &RD::FBoldP1, &RD::FUnderlineP1, &RD::FItalicP1},
        {&RD::FFontP2, &RD::FSizeP2, &RD::FBoldP2, &RD::FUnderlineP2, &RD::FItalicP2},
        {&RD::FFontP3, &RD::FSizeP3, &RD::FBoldP3, &RD::FUnderlineP3, &RD::FItalicP3},
        {&RD::FFontP4, &RD::FSizeP4, &RD::FBoldP4, &RD::FUnderlineP4, &RD::FItalicP4},
        {&RD::FFontP5, &RD::FSizeP5, &RD::FBoldP5, &RD::FUnderlineP5, &RD::FItalicP5},
        {&RD::FFontP6, &RD::FSizeP6, &RD::FBoldP6, &RD::FUnderlineP6, &RD::FItalicP6},
        {&RD::FFontP7, &RD::FSizeP7, &RD::FBoldP7, &RD::FUnderlineP7, &RD::FItalicP7},
        {&RD::FFontP8, &RD::FSizeP8, &RD::FBoldP8, &RD::FUnderlineP8, &RD::FItalicP8},
        {&RD::FFontP9, &RD::FSizeP9, &RD::FBoldP9, &RD::FUnderlineP9, &RD::FItalicP9},
    }};
    return rows;
}

}  // namespace reports
