/*
 * Builds the page format frame and keeps it in step with the report definition `def`. Two tables
 * pair each control's object name with a member of the definition; buildPageFormat makes the
 * controls under those names, then walks the tables to find them again and connect their edits to
 * `def`. showPageFormat takes the other way, from `def` into the controls, with their signals held
 * back. A name in a table must therefore match a control exactly, and the frame must be built
 * before it can be shown or loaded.
 */
#include "reports/designer/designerframe.h"

#include "common/ui/captions.h"
#include "common/ui/twips.h"
#include "reports/designer/designerwidgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <functional>
#include <vector>

namespace reports {

namespace {

using RD = ReportDefinition;

// Boxes with no typing limit of their own stop at the width of the stored
// value, so that a save does not refuse what was typed.
constexpr int StoredWidth = 254;
// Twips, like the other places and sizes here: a row step of 330 leaves 45 between boxes of height
// 285.
constexpr int BoxHeight = 285;
constexpr int RowStep = 330;

// The field is a pointer to member, not an address inside one definition, so a single table serves
// whatever `def` holds when a box is read or written.
struct TextField {
    QString name;
    QString RD::*field;
    int limit;
};

// A switch is stored as an int: any nonzero value shows as ticked, while a click stores exactly 1
// or 0.
struct SwitchField {
    QString name;
    int RD::*field;
};

// Control names count from 1 and the arrays from 0, hence the `i + 1` in the table loops: n("L", 0
// + 1) gives "L1".
QString n(const char* s, int i) { return QString::fromLatin1(s) + QString::number(i); }

// Every box of the frame with the field of the definition it shows.
const std::vector<TextField>& textFields()
{
    // Built on the first call and kept for the life of the program. The entries hold no widget, so
    // they stay valid when a frame is destroyed and another is built.
    static const std::vector<TextField> fields = [] {
        std::vector<TextField> f = {
            {QStringLiteral("TLineSpacing"), &RD::TLineSpacing, 2},
            {QStringLiteral("TPageLength"), &RD::TPageLength, 5},
            {QStringLiteral("TPageWidth"), &RD::TPageWidth, 4},
            {QStringLiteral("TopMargin"), &RD::TopMargin, 2},
            {QStringLiteral("BottomMargin"), &RD::BottomMargin, 2},
            {QStringLiteral("LeftMargin"), &RD::LeftMargin, StoredWidth},
        };
        // The order ties name to field: entry 0 goes with box "L1", entry 5 with "L6". Moving an
        // entry would make a box edit another line's text.
        QString RD::*rules[] = {&RD::L1, &RD::L2, &RD::L3, &RD::L4, &RD::L5, &RD::L6};
        for (int i = 0; i < 6; ++i)
            f.push_back({n("L", i + 1), rules[i], 250});
        QString RD::*texts[] = {&RD::Text1, &RD::Text2, &RD::Text3, &RD::Text4, &RD::Text5,
                                &RD::Text6, &RD::Text7, &RD::Text8, &RD::Text9};
        for (int i = 0; i < 9; ++i)
            f.push_back({n("Text", i + 1), texts[i], StoredWidth});
        for (int i = 0; i < 5; ++i) {
            const FontRowFields& r = switchFontRows()[size_t(i)];
            f.push_back({n("FFont", i + 1), r.font, StoredWidth});
            // The second size box is spelled "Fsize2", with a small s, here and where it is made.
            // Name lookup is case-sensitive, so a change in one place alone would leave the lookup
            // with null.
            f.push_back({i == 1 ? QStringLiteral("Fsize2") : n("FSize", i + 1), r.size, StoredWidth});
        }
        for (int i = 0; i < 9; ++i) {
            const FontRowFields& r = textFontRows()[size_t(i)];
            f.push_back({n("FFontP", i + 1), r.font, StoredWidth});
            f.push_back({n("FSizeP", i + 1), r.size, StoredWidth});
        }
        return f;
    }();
    return fields;
}

// Every check box of the frame with its switch of the definition.
const std::vector<SwitchField>& switchFields()
{
    static const std::vector<SwitchField> fields = [] {
        std::vector<SwitchField> f = {
            {QStringLiteral("FWindows"), &RD::FWindows},
            {QStringLiteral("DispDataHead"), &RD::DispDataHead},
            {QStringLiteral("DispReportName"), &RD::DispReportName},
            {QStringLiteral("DispPageDate"), &RD::DispPageDate},
            {QStringLiteral("CGroupDisplay"), &RD::CGroupDisplay},
            {QStringLiteral("SLGrp"), &RD::SLGrp},
            {QStringLiteral("CPageHeader"), &RD::CPageHeader},
            {QStringLiteral("CGrpHeader"), &RD::CGrpHeader},
            {QStringLiteral("CDataRow"), &RD::CDataRow},
            {QStringLiteral("CAllData"), &RD::CAllData},
            {QStringLiteral("CEndofPage"), &RD::CEndofPage},
            {QStringLiteral("CFinalLine"), &RD::CFinalLine},
        };
        // Only the first five texts have a switch; texts 6 to 9 get a plain number in the frame
        // and so have no entry here.
        int RD::*checks[] = {&RD::Check1, &RD::Check2, &RD::Check3, &RD::Check4, &RD::Check5};
        for (int i = 0; i < 5; ++i)
            f.push_back({n("Check", i + 1), checks[i]});
        for (int i = 0; i < 5; ++i) {
            const FontRowFields& r = switchFontRows()[size_t(i)];
            f.push_back({n("FBold", i + 1), r.bold});
            f.push_back({n("FUnderline", i + 1), r.underline});
            f.push_back({n("FItalic", i + 1), r.italic});
        }
        for (int i = 0; i < 9; ++i) {
            const FontRowFields& r = textFontRows()[size_t(i)];
            f.push_back({n("FBoldP", i + 1), r.bold});
            f.push_back({n("FUnderlineP", i + 1), r.underline});
            f.push_back({n("FItalicP", i + 1), r.italic});
        }
        return f;
    }();
    return fields;
}

// Raises the frame over the designer frame each time it is shown.
// Shown, the frame lies over everything and the window puts its selection
// bar away; hidden (by "&OK", or with the designer), the bar comes back.
class RaiseOnShow : public QObject {
public:
    // The parent owns the filter, so it goes when the frame goes; the host is held by reference
    // and must outlive it.
    RaiseOnShow(QObject* parent, DesignerHost& host) : QObject(parent), host_(host) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            // The cast relies on the filter being installed on widgets only.
            static_cast<QWidget*>(o)->raise();
            host_.pageFormatOpen(true);
        } else if (e->type() == QEvent::Hide) {
            host_.pageFormatOpen(false);
        }
        // The event is only observed: returning true would keep the show or hide event from the
        // frame itself.
        return false;
    }

private:
    DesignerHost& host_;
};

}  // namespace

// Gives null for an unknown name, and the callers use the result unchecked. The search covers
// direct children only, so a box nested in an inner container would not be found.
QLineEdit* DesignerFrame::formatBox(const QString& name) const
{
    return FFormatReport->findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly);
}

QCheckBox* DesignerFrame::formatSwitch(const QString& name) const
{
    return FFormatReport->findChild<QCheckBox*>(name, Qt::FindDirectChildrenOnly);
}

// The order matters: all controls are made first, because the connections at the end look them up
// by name; then the current definition is loaded and the frame hidden.
void DesignerFrame::buildPageFormat()
{
    // The frame lies on the window, over the designer frame: it is taller
    // than the designer frame and would lose its last rows inside it.
    FFormatReport = namedChild<QGroupBox>(parentWidget(), QStringLiteral("FFormatReport"), QStringLiteral("Format Report"));
    ui::setTwipsGeometry(FFormatReport, 10, 10, PageFormatWidth, PageFormatHeight);
    // Without a background of its own, the frame would let the designer controls beneath it show
    // through.
    FFormatReport->setAutoFillBackground(true);
    FFormatReport->setFont(ui::makeFont(QStringLiteral("MS Sans Serif"), 8.25));
    FFormatReport->installEventFilter(new RaiseOnShow(FFormatReport, host_));
    QWidget* f = FFormatReport;

    // These three helpers place a control by twips from the frame's corner and make it a direct
    // child of the frame, as formatBox and formatSwitch require.
    const auto text = [this, f](const QString& name, int left, int top, int width) {
        auto* b = namedChild<QLineEdit>(f, name);
        ui::setTwipsGeometry(b, left, top, width, BoxHeight);
        return b;
    };
    const auto check = [this, f](const QString& name, const QString& caption, int left, int top, int width) {
        auto* c = namedChild<QCheckBox>(f, name, caption);
        ui::setTwipsGeometry(c, left, top, width, BoxHeight);
        return c;
    };
    const auto caption = [this, f](const QString& name, const QString& caption, int left, int top, int width,
                                   int height = BoxHeight) {
        auto* l = namedChild<QLabel>(f, name, caption);
        ui::setTwipsGeometry(l, left, top, width, height);
        return l;
    };

    // Page settings, left column.
    const int top0 = 330;
    caption(QStringLiteral("LPrintType"), QStringLiteral("Print Type"), 120, top0, 1260);
    check(QStringLiteral("FWindows"), QStringLiteral("Windows"), 1140, top0, 1020);
    // The first column serves twice: as the name of the box, which must stand in textFields(), and
    // after an "L" as the name of its label, so "TopMargin" gives "LTopMargin".
    const char* settings[][2] = {{"TLineSpacing", "Line Spacing"}, {"TPageLength", "Page Length"},
                                 {"TPageWidth", "Page Width"},     {"TopMargin", "Top Margin"},
                                 {"BottomMargin", "Bottom Margin"}, {"LeftMargin", "Left Margin"}};
    for (int i = 0; i < 6; ++i) {
        // Row 0 is taken by the print type at 330, so these run from 660 to 330 + 330 * 6 = 2310,
        // ending just above the "Lines" caption at 2640.
        const int top = top0 + RowStep * (i + 1);
        QLabel* l = caption(QLatin1Char('L') + QString::fromLatin1(settings[i][0]), QString::fromLatin1(settings[i][1]),
                            120, top, 1320);
        ui::pairCaption(l, text(QString::fromLatin1(settings[i][0]), 1500, top, 495));
    }

    // Heading switches with font rows 1 to 5, and the serial-number reset.
    const QString heads[] = {QStringLiteral("2. Display Data Heading"), QStringLiteral("3. Display Report Name"),
                             QStringLiteral("4. Page No and  Date"), QStringLiteral("5. Group Name ")};
    // Runs parallel to `heads`: the same index gives a switch its name and its caption.
    const QString headSwitches[] = {QStringLiteral("DispDataHead"), QStringLiteral("DispReportName"),
                                    QStringLiteral("DispPageDate"), QStringLiteral("CGroupDisplay")};
    QLabel* entireFormat = caption(QStringLiteral("LFontRow1"), QStringLiteral("1. Entire Report Format"), 2295, top0, 4065);
    for (int i = 0; i < 4; ++i)
        check(headSwitches[i], heads[i], 2280, top0 + RowStep * (i + 1), 4080);
    check(QStringLiteral("SLGrp"), QStringLiteral("7. Sl No to be reset at Group"), 2280, top0 + RowStep * 5, 4080);
    // One font row: name, size and the B, U, I switches.
    const auto fontRow = [&](const QString& font, const QString& size, const QString& bold, const QString& uline,
                             const QString& italic, int top) {
        // The columns follow one another without overlap: the font ends at 6420 + 1815 = 8235 and
        // the size starts at 8265. Both groups of font rows use them, so a shift here moves all
        // fourteen rows.
        text(font, 6420, top, 1815);
        text(size, 8265, top, 420);
        check(bold, QStringLiteral("B"), 8700, top, 450);
        check(uline, QStringLiteral("U"), 9150, top, 450);
        check(italic, QStringLiteral("I"), 9600, top, 435);
    };
    // Row i lies level with heading i: row 1 at 330 beside "1. Entire Report Format", row 5 at
    // 1650 beside "5. Group Name". The serial-number switch at 1980 has no font row.
    for (int i = 1; i <= 5; ++i)
        fontRow(n("FFont", i), i == 2 ? QStringLiteral("Fsize2") : n("FSize", i), n("FBold", i), n("FUnderline", i),
                n("FItalic", i), top0 + RowStep * (i - 1));
    // Paired only now because FFont1 does not exist until the loop above has run.
    ui::pairCaption(entireFormat, f->findChild<QLineEdit*>(QStringLiteral("FFont1")));

    // Rule lines with their switches.
    caption(QStringLiteral("LLines"), QStringLiteral("Lines"), 120, 2640, 1215, 225);
    const char* rules[][2] = {{"CPageHeader", "After Every Page Header"}, {"CGrpHeader", "After Group Header"},
                              {"CDataRow", "After Every Data Row"},       {"CAllData", "After All Data Rows"},
                              {"CEndofPage", "End of Every Page"},        {"CFinalLine", "Last Line"}};
    // Box and switch belong together by index alone: for i = 2, box "L3" and switch "CDataRow"
    // share the top 2880 + 600 = 3480.
    for (int i = 0; i < 6; ++i) {
        const int top = 2880 + 300 * i;
        text(n("L", i + 1), 120, top, 3855);
        check(QString::fromLatin1(rules[i][0]), QString::fromLatin1(rules[i][1]), 4035, top, 2490);
    }
    QLabel* note = caption(QStringLiteral("LNote"),
                           QStringLiteral("Note 1. The Text Field Length is at Max of 140 Characters Exceeding May "
                                          "Prove Erroneous. This includes for Header and Footer also. Page width 0 "
                                          "for Unlimited"),
                           6600, 2700, 3420, 1215);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BFRExit = namedChild<QPushButton>(f, QStringLiteral("BFRExit"), QStringLiteral("&OK"));
    ui::setTwipsGeometry(BFRExit, 8520, 4080, 1335, 375);

    // Page header texts 1 to 6 and footer texts 7 to 9 with font rows P1 to P9.
    for (int i = 1; i <= 9; ++i) {
        // The nine rows run from 4800 to 4800 + 300 * 8 = 7200. Row 6 is still a header text,
        // though it has a number in place of a switch.
        const int top = 4800 + 300 * (i - 1);
        if (i <= 5)
            check(n("Check", i), QString::number(i), 60, top, 360);
        else
            caption(n("LNo", i), QString::number(i), 300, top, 120);
        // Two pixels clear of the switch's number, which would otherwise
        // run into the caption ("1Header ...").
        QLabel* l = caption(n("LText", i), i <= 6 ? QStringLiteral("Header ...") : QStringLiteral("Page Footer..."),
                            465, top, 960);
        ui::pairCaption(l, text(n("Text", i), 1440, top, 4935));
        fontRow(n("FFontP", i), n("FSizeP", i), n("FBoldP", i), n("FUnderlineP", i), n("FItalicP", i), top);
    }

    // Every box and switch writes into the definition as it changes.
    for (const TextField& t : textFields()) {
        QLineEdit* box = formatBox(t.name);
        box->setMaxLength(t.limit);
        const auto field = t.field;
        const int limit = t.limit;
        // textEdited comes from the user's editing and not from setText, so loading a definition
        // does not write back through this connection.
        connect(box, &QLineEdit::textEdited, this, [this, box, field, limit](const QString& v) {
            def.*field = v;
            // The limit follows a long text down as it is shortened. With a limit of 4 and 7
            // stored characters, deleting to 5 lowers the maximum to 5, and deleting to 3 brings
            // it back to 4; the text in the box is never cut.
            box->setMaxLength(std::max<int>(limit, int(v.size())));
        });
    }
    for (const SwitchField& s : switchFields()) {
        const auto field = s.field;
        // Unlike textEdited, toggled also fires when code changes the box. The ticking below
        // relies on this to reach the definition, and loading has to block it.
        connect(formatSwitch(s.name), &QCheckBox::toggled, this, [this, field](bool on) { def.*field = on ? 1 : 0; });
    }
    // The user's typing in a page header text ticks its switch; a load,
    // which shows the stored texts, leaves the switches as stored.
    for (int i = 1; i <= 5; ++i) {
        QCheckBox* c = formatSwitch(n("Check", i));
        // Any edit ticks the switch, even one that empties the text. If it was off, the resulting
        // toggled signal stores 1; if it was already on, nothing further happens.
        connect(formatBox(n("Text", i)), &QLineEdit::textEdited, c, [c] { c->setChecked(true); });
    }
    // Closing has nothing to save, since each edit is already in the definition. The hide event
    // tells the host through RaiseOnShow.
    connect(BFRExit, &QPushButton::clicked, FFormatReport, &QWidget::hide);

    showPageFormat();
    // A child that is not hidden explicitly would appear together with its window.
    FFormatReport->hide();
}

// Has to run again whenever the definition is replaced or changed from elsewhere, as the controls
// do not follow it by themselves.
void DesignerFrame::showPageFormat()
{
    for (const TextField& t : textFields()) {
        QLineEdit* box = formatBox(t.name);
        const QSignalBlocker quiet(box);
        // The maximum is set anew at each load: a 300-character left margin raises it to 300, and
        // a short one loaded later returns it to 254.
        showWhole(box, def.*t.field, t.limit);
        // setText leaves the cursor at the end, which would scroll a long text to its tail; this
        // shows its beginning.
        box->setCursorPosition(0);
    }
    for (const SwitchField& s : switchFields()) {
        QCheckBox* c = formatSwitch(s.name);
        // Unblocked, a stored value such as 2 would tick the box, fire toggled and be overwritten
        // with 1 just by being shown.
        const QSignalBlocker quiet(c);
        c->setChecked(def.*s.field != 0);
    }
}

}  // namespace reports
