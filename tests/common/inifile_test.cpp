// The installation settings file is kept as it was written: a change of one
// key (a screen's place, a setting) leaves every other line alone, and a
// value is read whole, semicolons and all.
#include "common/inifile.h"

#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Decoding as UTF-8 replaces bytes that are not valid, so this suits texts known to be UTF-8. The
// test with a Latin-1 byte compares the bytes of f.text() instead.
QString text(const IniFile& f)
{
    return QString::fromUtf8(f.text());
}

// Every line of `before` is still in `after`, in the same order.
bool keepsEveryLine(const QString& before, const QString& after)
{
    // The lines of `before` must be found in order, with others allowed between them. Taking the
    // first match each time is enough, as it leaves the most lines for those still to come.
    const QStringList kept = after.split(QLatin1Char('\n'));
    qsizetype at = 0;
    for (const QString& line : before.split(QLatin1Char('\n'))) {
        at = kept.indexOf(line, at);
        if (at < 0)
            return false;
        // The search goes on behind the line just found, so a line that occurs twice in `before`
        // needs two copies in `after`.
        ++at;
    }
    return true;
}

TEST(IniFile, AChangedPlaceLeavesEveryOtherLineAsWritten)
{
    // The value holds the characters that an ini reader could stop or split at: semicolons,
    // commas, further equals signs and braces.
    const QString pg = QStringLiteral("Driver=PostgreSQL Unicode;Servername=db1,db2;Port=5432,5432;Database=hms;"
                                      "pqopt={keepalives_idle=30};");
    const struct {
        const char* name;
        QString file;
        QString dataSource;  // as read
        // Left empty where the case has no print command; the check below is then passed over.
        QString printCommand;
    } cases[] = {
        {"unquoted", QStringLiteral("[General]\nDataSourceName=Driver=SQLite3;Database=/srv/h.db;Timeout=30000;\n"),
         QStringLiteral("Driver=SQLite3;Database=/srv/h.db;Timeout=30000;"), {}},
        {"quoted", QStringLiteral("[General]\nDataSourceName=\"%1\"\n").arg(pg), pg, {}},
        {"spaced, no section", QStringLiteral("DataSourceName = %1\nPrintCommand = lp -d ward#2 -o media=A4 t.prn\n").arg(pg),
         pg, QStringLiteral("lp -d ward#2 -o media=A4 t.prn")},
        {"comments and other sections",
         QStringLiteral("; Corvalenta, ward 3 workstation\n# set up by IT, 2026-12-01\n[General]\n"
                        "; the shared server\nDataSourceName=%1\n\n# printer of the ward\nPrintCommand=lp -d w3 t.prn\n"
                        "QueryTimeLimit=10\n\n[Screens]\n; kept by the program\nsu\\WardM\\Place=@Rect(10 20 600 400)\n")
             .arg(pg),
         pg, QStringLiteral("lp -d w3 t.prn")},
        {"a data source by name", QStringLiteral("[General]\nDataSourceName=Hospital\n"), QStringLiteral("Hospital"), {}},
        {"windows line ends", QStringLiteral("[General]\r\nDataSourceName=DSN=Hospital;UID=clerk;\r\n"),
         QStringLiteral("DSN=Hospital;UID=clerk;"), {}},
        {"no line end at the end", QStringLiteral("DataSourceName=Driver=SQLite3;Database=/a;b.db"),
         QStringLiteral("Driver=SQLite3;Database=/a;b.db"), {}},
        // Quotes that do not hold the whole value are part of it: the print
        // command is split as a command line is.
        {"quotes inside a value",
         QStringLiteral("[General]\nDataSourceName=Hospital\nPrintCommand=\"/opt/ward tools/print.sh\" -d \"Ward 3\" t.prn\n"),
         QStringLiteral("Hospital"), QStringLiteral("\"/opt/ward tools/print.sh\" -d \"Ward 3\" t.prn")},
        {"a byte order mark first", QString(QChar(0xFEFF)) + QStringLiteral("DataSourceName=Hospital\n"),
         QStringLiteral("Hospital"), {}},
    };
    // None of the files above has this key, so the first setValue adds a line in each case, and
    // the second one, further down, changes it. The slashes after the section's name stand as
    // backslashes in the file.
    const QString place = QStringLiteral("Screens/su/BedM/Place");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile f = IniFile::fromText(c.file.toUtf8());
        // value() gives an optional, so a key that is not found differs from every QVariant and
        // fails here without being dereferenced.
        EXPECT_EQ(f.value(QStringLiteral("DataSourceName")), QVariant(c.dataSource));
        if (!c.printCommand.isEmpty()) {
            EXPECT_EQ(f.value(QStringLiteral("PrintCommand")), QVariant(c.printCommand));
        }

        f.setValue(place, QRect(5, 6, 700, 500));
        const QString once = text(f);
        // Line ends are compared without their carriage returns on both sides, and the first line
        // without the byte order mark, so that this check is about the lines' content alone.
        const QString original = QString(c.file).remove(QLatin1Char('\r')).remove(QChar(0xFEFF));
        // A text that ends in a line end splits into its lines and one empty string, which is no
        // line of the file. Chopping the last line end keeps it from being searched for.
        EXPECT_TRUE(keepsEveryLine(original.endsWith(QLatin1Char('\n')) ? original.chopped(1) : original,
                                   QString(once).remove(QLatin1Char('\r'))))
            << once.toStdString();
        // Read from the text and not asked of f, so that the values are seen to have reached the
        // file in a form that is read back.
        IniFile again = IniFile::fromText(once.toUtf8());
        EXPECT_EQ(again.value(QStringLiteral("DataSourceName")), QVariant(c.dataSource));
        EXPECT_EQ(again.value(place), QVariant(QRect(5, 6, 700, 500)));

        // Moved again: only its own line changes.
        again.setValue(place, QRect(9, 9, 640, 480));
        const QStringList a = once.split(QLatin1Char('\n')), b = text(again).split(QLatin1Char('\n'));
        // Both lists are walked by one index below, so they must be of equal length. It also shows
        // that the second change replaced the line and did not add another.
        ASSERT_EQ(a.size(), b.size());
        int changed = 0;
        // The two places differ, so a count of 0 would mean that the change was lost, and more
        // than 1 that other lines were touched.
        for (qsizetype i = 0; i < a.size(); ++i)
            changed += a[i] != b[i];
        EXPECT_EQ(changed, 1);
    }
}

TEST(IniFile, NewKeysGoIntoTheirSection)
{
    // The file has no [General], so a key without a section makes one at the top, before the
    // comment, with a blank line after it. A new key of an existing section goes to that section's
    // end, and a changed one keeps its line: su's place stays ahead of clerk's although it was set
    // later.
    IniFile f = IniFile::fromText("; site file\n[Screens]\nsu\\WardM\\Place=@Rect(1 2 3 4)\n");
    f.setValue(QStringLiteral("PrintCommand"), QStringLiteral("lp t.prn"));
    f.setValue(QStringLiteral("Screens/clerk/RegNew/Place"), QRect(0, 0, 10, 10));
    f.setValue(QStringLiteral("Screens/su/WardM/Place"), QRect(4, 3, 2, 1));
    EXPECT_EQ(text(f), QStringLiteral("[General]\nPrintCommand=lp t.prn\n\n; site file\n[Screens]\n"
                                      "su\\WardM\\Place=@Rect(4 3 2 1)\nclerk\\RegNew\\Place=@Rect(0 0 10 10)\n"));
    IniFile empty = IniFile::fromText({});
    // A percent sign in a key is itself written as %25, so "%41n" becomes "%2541n". Written as it
    // is, "%41" would be read back as the letter A and the key would not be found again.
    empty.setValue(QStringLiteral("Screens/%41n%20a/WardM/Place"), QRect(1, 1, 1, 1));
    EXPECT_EQ(text(empty), QStringLiteral("[Screens]\n%2541n%2520a\\WardM\\Place=@Rect(1 1 1 1)\n"));
    EXPECT_EQ(empty.value(QStringLiteral("Screens/%41n%20a/WardM/Place")), QVariant(QRect(1, 1, 1, 1)));

    // A null value removes the key; a group goes with its keys, comments stay.
    f.setValue(QStringLiteral("PrintCommand"), QVariant());
    f.removeGroup(QStringLiteral("Screens"));
    // The section headings stay as well, though neither has a key left.
    EXPECT_EQ(text(f), QStringLiteral("[General]\n\n; site file\n[Screens]\n"));
    EXPECT_FALSE(f.contains(QStringLiteral("PrintCommand")));
}

TEST(IniFile, EveryTextReadsBackAsItWasWritten)
{
    // Each text has something that a plain line would lose or misread: outer blanks, quotes around
    // a part, the form of a stored rectangle, comment signs, backslashes, line breaks. The control
    // character is a literal of its own because C++ would otherwise read "\x011" as one escape.
    // The empty text must keep its key, unlike the null QVariant that removes one.
    const QString texts[] = {
        QStringLiteral("lp -o raw t.prn"),
        QStringLiteral("Driver=SQLite3;Database=/srv/h.db;"),
        QStringLiteral("  leading and trailing blanks  "),
        QStringLiteral("\"quoted\" at the start"),
        QStringLiteral("@Rect(1 2 3 4) as a text"),
        QStringLiteral("a # b ; c = d , e"),
        QStringLiteral("back\\slash and \"quotes\" inside"),
        QStringLiteral("two\nlines\tand a tab"),
        QStringLiteral("\x01" "1 control before a digit"),
        QStringLiteral("Łódź — 東京"),
        QString(),
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        IniFile f;
        f.setValue(QStringLiteral("PrintCommand"), t);
        // The text goes through the file's bytes and a new IniFile. A key missing there would give
        // an empty optional, which differs even from the empty text.
        EXPECT_EQ(IniFile::fromText(f.text()).value(QStringLiteral("PrintCommand")), QVariant(t));
    }
}

// A file that the program wrote through QSettings before reads the same.
TEST(IniFile, FilesWrittenByQSettingsReadTheSame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.ini"));
    // The keys cover both top-level ones and sections, and one holds percent signs, which
    // QSettings escapes in its own way. The values mix texts, rectangles and a number.
    const std::pair<QString, QVariant> values[] = {
        {QStringLiteral("DataSourceName"), QStringLiteral("Driver=SQLite3;Database=/srv/h.db;")},
        {QStringLiteral("PrintCommand"), QStringLiteral("lp -o raw,fit t.prn")},
        {QStringLiteral("MasterReportPassword"), QStringLiteral(" Open \"9\" ")},
        {QStringLiteral("SuPassword"), QStringLiteral("@first")},
        {QStringLiteral("Other/A"), QStringLiteral("@first;x")},
        {QStringLiteral("Other/B"), QStringLiteral("back\\slash \"q\"")},
        {QStringLiteral("Other/C"), QStringLiteral("lp -d \"Ward 3\" t.prn")},
        {QStringLiteral("Other/D"), QStringLiteral("C:\\print\\tab\tline")},
        {QStringLiteral("Screens/%41n%20a/WardM/Place"), QRect(-8, 30, 900, 700)},
        {QStringLiteral("Screens/su/RegNew/Place"), QRect(0, 0, 1, 1)},
        {QStringLiteral("QueryTimeLimit"), 7},
    };
    {
        // The block ends the life of the QSettings object, whose destructor writes what is still
        // pending. Without it the file could be opened below before the values are in it.
        QSettings s(path, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            s.setValue(key, value);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const IniFile f = IniFile::fromText(file.readAll());
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.toStdString());
        // A missing key becomes an invalid QVariant, whose text is empty. No expected value is
        // empty, so it shows as a difference.
        const QVariant read = f.value(key).value_or(QVariant());
        // A rectangle is recognised by its form in the file and comes back as a QRect. The other
        // values are compared as text, because the file does not keep their type: the number 7 is
        // written like the text "7".
        if (value.typeId() == QMetaType::QRect)
            EXPECT_EQ(read, value);
        else
            EXPECT_EQ(read.toString(), value.toString());
    }
}

// What the file holds besides its keys goes back exactly as it came: a
// byte order mark, bytes that are not UTF-8, each line's own line end.
TEST(IniFile, EveryOtherByteStaysAsItWas)
{
    // The lines end in \r\n and \n by turns, the last has no line end, and the lone byte E9 is not
    // valid UTF-8.
    const QByteArray before = QByteArray("\xEF\xBB\xBF; caf\xE9 (Latin-1)\r\nPrintCommand=lp t.prn\n# unix end\n"
                                         "QueryTimeLimit=7\r\n[Screens]\nsu\\WardM\\Place=@Rect(1 2 3 4)");
    IniFile f = IniFile::fromText(before);
    EXPECT_EQ(f.value(QStringLiteral("PrintCommand")), QVariant(QStringLiteral("lp t.prn")));
    // The changed line keeps its own \r\n, although the lines around it end in \n.
    f.setValue(QStringLiteral("QueryTimeLimit"), 9);
    // The new line goes behind one that has no line end, so that one must be given an end first.
    // Both get \r\n, as the first line of the file has.
    f.setValue(QStringLiteral("Screens/clerk/BedM/Place"), QRect(0, 0, 5, 5));
    EXPECT_EQ(f.text(), QByteArray("\xEF\xBB\xBF; caf\xE9 (Latin-1)\r\nPrintCommand=lp t.prn\n# unix end\n"
                                   "QueryTimeLimit=9\r\n[Screens]\nsu\\WardM\\Place=@Rect(1 2 3 4)\r\n"
                                   "clerk\\BedM\\Place=@Rect(0 0 5 5)\r\n"));
    // A value that QSettings wrote for "none" is none.
    EXPECT_FALSE(IniFile::fromText("PrintCommand=@Invalid()\n").contains(QStringLiteral("PrintCommand")));
}

}  // namespace
