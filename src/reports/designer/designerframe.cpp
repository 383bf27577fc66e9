// The report designer's frame "Master Report Organiser": its controls and
// their places, how it opens, moves and parks, the import picker, the log
// list's buttons, save, export and cancel. The controls show the window's
// one definition `def` and write every change into it at once.
#include "reports/designer/designerframe.h"

#include "common/ui/captions.h"
#include "common/ui/msgbox.h"
#include "common/ui/twips.h"
#include "reports/designer/definitionsaves.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <utility>

namespace reports {

using ui::px;
using ui::twips;

namespace {

constexpr int FrameLeft = 120;
constexpr int FrameTop = 0;
constexpr int FrameWidth = 11775;
constexpr int FrameHeight = 7215;
constexpr int QueryWidth = 6120;  // Q1 beside the statement lists at 6480

// Shows a text in a box unless it already does (so that a cursor or a
// selection in it stays where it is).
void showText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

void showText(QTextEdit* box, const QString& text)
{
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

// Shows entries in a list: changed entries are rewritten in place (keeping
// the selection); a list of another length is filled anew with nothing
// selected.
void showEntries(QListWidget* list, const QStringList& entries)
{
    if (list->count() == entries.size()) {
        for (int i = 0; i < entries.size(); ++i)
            if (list->item(i)->text() != entries.at(i))
                list->item(i)->setText(entries.at(i));
        return;
    }
    const bool blocked = list->blockSignals(true);
    list->clear();
    list->addItems(entries);
    list->setCurrentRow(-1);
    list->clearSelection();
    // Marks "no row" as chosen, so that moving into the list with the
    // keyboard does not make its first row the current one by itself (the
    // lists that follow would select it, and an editor would write into it).
    list->setCurrentIndex(QModelIndex());
    list->blockSignals(blocked);
}

}  // namespace

// The hooks go first: the controls they watch are deleted one by one after
// this, and the events of those still there must not reach a handler that
// looks at those already gone.
DesignerFrame::~DesignerFrame()
{
    // EventHook has no meta-object of its own, so findChildren cannot tell it.
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (dynamic_cast<EventHook*>(child))
            delete child;
}

DesignerFrame::DesignerFrame(QWidget* window, ReportDefinition& definition, QListWidget* log, DesignerHost& host)
    : QGroupBox(QStringLiteral("Master Report Organiser"), window), def(definition), log_(log), host_(host)
{
    setObjectName(QStringLiteral("Frame1"));
    ui::setTwipsGeometry(this, FrameLeft, FrameTop, FrameWidth, FrameHeight);
    auto* events = new EventHook(this, [this](QObject* o, QEvent* e) { return designerEvent(o, e); });
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    setPalette(pal);
    installEventFilter(events);

    const auto button = [this](const QString& name, const QString& caption, int left, int top, int width,
                               int height) {
        auto* b = namedChild<QPushButton>(this, name, caption);
        ui::setTwipsGeometry(b, left, top, width, height);
        return b;
    };
    const auto labelIn = [this](const QString& name, const QString& caption, int left, int top, int width) {
        auto* l = namedChild<QLabel>(this, name, caption);
        ui::setTwipsGeometry(l, left, top, width, 255);
        return l;
    };
    // A heading over its list ends where the list begins (240 twips above
    // it), its letters at its top, so that they stay clear of the list's
    // border at every factor.
    const auto headingIn = [&labelIn](const QString& name, const QString& caption, int left, int top, int width) {
        QLabel* l = labelIn(name, caption, left, top, width);
        ui::setTwipsGeometry(l, left, top, width, 240);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    const auto list = [this, events](const QString& name, int left, int top, int width, int height) {
        auto* l = namedChild<QListWidget>(this, name);
        ui::setTwipsGeometry(l, left, top, width, height);
        l->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        l->installEventFilter(events);
        l->viewport()->installEventFilter(events);
        return l;
    };
    // The boxes stacked at 240 twips (and those over Q2) are as high as
    // the step, so that none hides the bottom border of the one above.
    const auto box = [this, events](const QString& name, int left, int top, int width, int height = 285) {
        auto* b = namedChild<QLineEdit>(this, name);
        ui::setTwipsGeometry(b, left, top, width, height);
        b->installEventFilter(events);
        return b;
    };

    // Top row.
    const QFont topFont = ui::makeFont(QStringLiteral("Times New Roman"), 8.25, false, true);
    BLoadRepot = button(QStringLiteral("BLoadRepot"), QStringLiteral("Load Report"), 6480, 120, 1335, 255);
    CRF = button(QStringLiteral("CRF"), QStringLiteral("Create Report"), 7680, 120, 1215, 255);
    BClearInfo = button(QStringLiteral("BClearInfo"), QStringLiteral("Clear Info"), 8880, 120, 1215, 255);
    Bsysinfo = button(QStringLiteral("Bsysinfo"), QStringLiteral("Sys Info"), 10080, 120, 975, 255);
    for (QPushButton* b : {BLoadRepot, CRF, BClearInfo, Bsysinfo})
        b->setFont(topFont);

    // The query and the buttons that enlarge one area.
    LabelQuery = headingIn(QStringLiteral("LabelQuery"), QStringLiteral("Query"), 360, 360, 1215);
    Q1 = namedChild<QTextEdit>(this, QStringLiteral("Q1"));
    // Up to the statement lists, not under their left border.
    ui::setTwipsGeometry(Q1, 360, 600, QueryWidth, 2415);
    Q1->setAcceptRichText(false);
    Q1->installEventFilter(events);
    ui::pairCaption(LabelQuery, Q1);
    const QFont hbfFont = ui::makeFont(QStringLiteral("MS Sans Serif"), 12, true);
    BHeader = button(QStringLiteral("BHeader"), QStringLiteral("H"), 120, 840, 255, 375);
    BBody = button(QStringLiteral("BBody"), QStringLiteral("B"), 120, 1200, 255, 375);
    BFooter = button(QStringLiteral("BFooter"), QStringLiteral("F"), 120, 1560, 255, 375);
    for (QPushButton* b : {BHeader, BBody, BFooter})
        b->setFont(hbfFont);

    // The import picker, over the query.
    TDrive1 = list(QStringLiteral("TDrive1"), 1080, 720, 3255, 315);
    TDir1 = list(QStringLiteral("TDir1"), 1080, 1080, 3255, 1890);
    TFileName = list(QStringLiteral("TFileName"), 4320, 720, 1935, 2235);

    // Column lists with their headings.
    struct Column {
        QListWidget** list;
        const char* name;
        const char* heading;
        int left, width;
    };
    const Column columns[] = {
        {&f1, "f1", "Field Names", 120, 1695},   {&f2, "f2", "Data", 1800, 1575},
        {&LWidth, "LWidth", "Width", 3360, 735}, {&LSpace, "LSpace", "Space", 4080, 735},
        {&LTotal, "LTotal", "Total", 4800, 495}, {&LGroup, "LGroup", "Group", 5280, 495},
        {&LFormat, "LFormat", "Format ", 5760, 615},
    };
    for (const Column& c : columns) {
        const QString name = QString::fromLatin1(c.name);
        QLabel* heading = headingIn(QStringLiteral("Label") + name, QString::fromLatin1(c.heading), c.left, 3120, c.width);
        *c.list = list(name, c.left, 3360, c.width, 1425);
        ui::pairCaption(heading, *c.list);
    }
    HS1 = namedChild<QScrollBar>(this, QStringLiteral("HS1"), Qt::Horizontal);
    ui::setTwipsGeometry(HS1, 120, 4800, 3255, 195);
    HS1->setRange(0, 0);
    // A row is read when the thumb is let go, not for every row it passes.
    HS1->setTracking(false);
    Twidth = box(QStringLiteral("Twidth"), 3360, 4800, 735, 240);
    TSpace = box(QStringLiteral("TSpace"), 4080, 4800, 735, 240);
    SLNo = namedChild<QCheckBox>(this, QStringLiteral("SLNo"), QStringLiteral("Serial No"));
    ui::setTwipsGeometry(SLNo, 4800, 4800, 975, 255);
    TotalFormat = box(QStringLiteral("TotalFormat"), 5760, 4800, 615, 240);
    labelIn(QStringLiteral("LabelFormatHint"), QStringLiteral("(##0.00)"), 6360, 4800, 615);

    // Parameter lists.
    struct Parameter {
        QListWidget** list;
        const char* name;
        const char* heading;
        int left, width;
    };
    const Parameter parameters[] = {
        {&Lpara, "Lpara", "Name", 6600, 1095},
        {&LparaFmt, "LparaFmt", "Type", 7680, 855},
        {&LparaState, "LparaState", "Query", 8520, 1455},
        {&LparaDisp, "LparaDisp", "Auto", 9960, 735},
    };
    for (const Parameter& p : parameters) {
        const QString name = QString::fromLatin1(p.name);
        QLabel* heading = headingIn(QStringLiteral("Label") + name, QString::fromLatin1(p.heading), p.left, 3120, p.width);
        *p.list = list(name, p.left, 3360, p.width, 1035);
        ui::pairCaption(heading, *p.list);
    }
    Tpara = box(QStringLiteral("Tpara"), 6600, 4440, 4095);
    Tpara->setMaxLength(LookupTypingLimit);
    // A stored query longer than the typing limit is shown whole (see
    // editLookup); deleting from it lowers the limit again, never below it.
    connect(Tpara, &QLineEdit::textEdited, this,
            [this](const QString& t) { Tpara->setMaxLength(std::max<int>(LookupTypingLimit, int(t.size()))); });

    // The template.
    Q2 = namedChild<QTextEdit>(this, QStringLiteral("Q2"));
    ui::setTwipsGeometry(Q2, 120, 5040, 7215, 1455);
    Q2->setAcceptRichText(false);
    Q2->installEventFilter(events);

    // Identity of the definition and the last call of the printing entry.
    const auto identity = [&](const QString& name, const QString& caption, int top) {
        // The caption ends short of its box.
        QLabel* l = labelIn(QStringLiteral("Label") + name, caption, 7800, top, 1140);
        QLineEdit* b = box(name, 9000, top, 1815, 240);
        ui::pairCaption(l, b);
        return b;
    };
    FSection = identity(QStringLiteral("FSection"), QStringLiteral("Section"), 5280);
    FreportName = identity(QStringLiteral("FreportName"), QStringLiteral("Report Name"), 5520);
    Pwd = identity(QStringLiteral("Pwd"), QStringLiteral("User  Password"), 5760);
    SuPwd = identity(QStringLiteral("SuPwd"), QStringLiteral("SU Password"), 6000);
    FConfigName = identity(QStringLiteral("FConfigName"), QStringLiteral("Config Name"), 6240);
    FITems = identity(QStringLiteral("FITems"), QStringLiteral("Items"), 6480);
    for (QLineEdit* p : {Pwd, SuPwd}) {
        p->setEchoMode(QLineEdit::Password);
        p->setMaxLength(39);
    }
    LabelDB = labelIn(QStringLiteral("LabelDB"), QStringLiteral("DB Name"), 7800, 6720, 1215);
    TDB = box(QStringLiteral("TDB"), 9000, 6720, 1815);
    ui::pairCaption(LabelDB, TDB);
    LabelDB->hide();
    TDB->hide();

    // Boxes that only the heading of their frame explains are read by what
    // they hold, not by their control names ("Twidth", "Q 2").
    const std::pair<QWidget*, const char*> readAs[] = {
        {Twidth, "Column width"},  {TSpace, "Column spacing"}, {TotalFormat, "Column format"},
        {Tpara, "Parameter query"}, {Q2, "Working query"},    {TDrive1, "Script drive"},
        {TDir1, "Script folder"},  {TFileName, "Script file"},
    };
    for (const auto& [box, name] : readAs)
        box->setAccessibleName(QString::fromLatin1(name));

    // Bottom row.
    Check = button(QStringLiteral("Check"), QStringLiteral("Ch&eck"), 120, 6600, 1095, 375);
    OK = button(QStringLiteral("OK"), QStringLiteral("Vie&w report"), 1200, 6600, 1095, 375);
    BExec = button(QStringLiteral("BExec"), QStringLiteral("E&xecute"), 2280, 6600, 735, 375);
    BRFormat = button(QStringLiteral("BRFormat"), QStringLiteral("Form&at report"), 3000, 6600, 1455, 375);
    BSave = button(QStringLiteral("BSave"), QStringLiteral("&Save report"), 4440, 6600, 1335, 375);
    FBClose = button(QStringLiteral("FBClose"), QStringLiteral("&Cancel"), 5760, 6600, 1455, 375);

    // Every change goes into the definition at once.
    connect(Q1, &QTextEdit::textChanged, this, [this] { def.Q1 = Q1->toPlainText(); });
    connect(Q2, &QTextEdit::textChanged, this, [this] { def.Q2 = Q2->toPlainText(); });
    connect(SLNo, &QCheckBox::toggled, this, [this](bool on) { def.SLNo = on ? 1 : 0; });
    connect(FSection, &QLineEdit::textChanged, this, [this](const QString& t) { def.FSection = t; });
    connect(FreportName, &QLineEdit::textChanged, this, [this](const QString& t) { def.FreportName = t; });
    connect(Pwd, &QLineEdit::textChanged, this, [this](const QString& t) { def.Pwd = t; });
    connect(SuPwd, &QLineEdit::textChanged, this, [this](const QString& t) { def.SuPwd = t; });
    connect(TDB, &QLineEdit::textChanged, this, [this](const QString& t) { def.TDB = t; });

    connect(BLoadRepot, &QPushButton::clicked, this, [this] { loadReportPressed(); });
    connect(CRF, &QPushButton::clicked, this, [this] { exportPressed(); });
    connect(BClearInfo, &QPushButton::clicked, this, [this] { clearInfoPressed(); });
    connect(Bsysinfo, &QPushButton::clicked, this, [this] { sysInfoPressed(); });
    for (QPushButton* b : {BHeader, BBody, BFooter})
        connect(b, &QPushButton::clicked, this, [this, b] { enlargeArea(b); });
    connect(Check, &QPushButton::clicked, this, [this] { checkQuery(); });
    connect(OK, &QPushButton::clicked, this, [this] { viewReportPressed(); });
    connect(BExec, &QPushButton::clicked, this, [this] { executePressed(); });
    connect(BRFormat, &QPushButton::clicked, this, [this] { formatPressed(); });
    connect(BSave, &QPushButton::clicked, this, [this] { savePressed(); });
    connect(FBClose, &QPushButton::clicked, this, [this] { cancelPressed(); });
    connect(HS1, &QScrollBar::valueChanged, this, [this](int v) { browseRow(v); });

    // The picker: a drive sets the folder, a folder the file list.
    connect(TDrive1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            showFolder(TDrive1->item(row)->data(Qt::UserRole).toString());
    });
    connect(TDir1, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showFolder(item->data(Qt::UserRole).toString()); });
    connect(TFileName, &QListWidget::itemDoubleClicked, this, [this] { importChosen(); });

    // The column and parameter lists.
    for (QListWidget* l : {f1, f2, LWidth, LSpace, LTotal, LGroup, LFormat})
        connect(l, &QListWidget::currentRowChanged, this, [this, l] { columnSelected(l); });
    connect(LWidth->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { widthScrolled(); });
    for (QLineEdit* e : {Twidth, TSpace, TotalFormat})
        connect(e, &QLineEdit::textChanged, this, [this, e] { editorChanged(e); });
    connect(f1, &QListWidget::itemDoubleClicked, this, [this] { addCondition(); });
    connect(LTotal, &QListWidget::itemDoubleClicked, this, [this] { toggleTotal(); });
    connect(LGroup, &QListWidget::itemDoubleClicked, this, [this] { toggleGroup(); });
    for (QListWidget* l : {Lpara, LparaFmt, LparaState, LparaDisp})
        connect(l, &QListWidget::currentRowChanged, this, [this, l] { parameterSelected(l); });
    connect(LparaFmt, &QListWidget::itemDoubleClicked, this, [this] { toggleType(); });
    connect(LparaDisp, &QListWidget::itemDoubleClicked, this, [this] { toggleAuto(); });

    // Where the program was started: beside the starter kit when run.sh
    // starts it. Exports are written elsewhere, to the private output
    // folder, from which a user copies what he carries to another site.
    importFolder = QDir::currentPath();
    buildStatementLists();
    // A heading is not the frame's background: a press or a double-click
    // on it neither drags nor parks the frame.
    for (QLabel* l : findChildren<QLabel*>())
        l->setAttribute(Qt::WA_NoMousePropagation);
    buildPageFormat();
    scaler_ = new ui::ControlScaler(this);
    scaler_->start();
    formatScaler_ = new ui::ControlScaler(FFormatReport);
    formatScaler_->start();
    hide();
}

double DesignerFrame::factor() const { return scaler_->factor(); }

double DesignerFrame::formatFactor() const { return formatScaler_->factor(); }

namespace {

// The room's edges keep a little of the window's background in sight round
// a frame, as it was drawn (120 twips from the left).
QRect withMargins(const QRect& room)
{
    return room.adjusted(px(60), 0, -px(60), -px(60));
}

}  // namespace

void DesignerFrame::fitInto(const QRect& room, const QRect& formatRoom)
{
    const QSize design(px(FrameWidth), px(FrameHeight));
    const QRect inside = withMargins(room);
    room_ = room;
    // Its smallest type, and the page format's, is 8.25 points as drawn.
    // (The captions as shown would tell less: one that the fitting has
    // shrunk at this factor would push the bound up at every fit.)
    const double readable = 8 / (8.25 * devicePixelRatioF());
    const double f = std::max(ui::fitScale(design, inside.size()), readable);
    const QSize size = ui::scaledSize(design, f);
    fittedAt_ = QPoint(inside.x() + std::max(0, (inside.width() - size.width()) / 2), inside.y());
    // Placed first (the lists are placed once, below): their borders are
    // whole at whole places in the window.
    fitting_ = true;
    setGeometry(QRect(fittedAt_, size));
    fitting_ = false;
    // "Serial No" has no room beside it to grow into: shown smaller than
    // drawn, its square shrinks with the frame, as its caption does.
    if (f < 1) {
        const int square = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, SLNo);
        SLNo->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }")
                                .arg(std::max(8, int(std::lround(square * f)))));
    } else {
        SLNo->setStyleSheet(QString());
    }
    scaler_->apply(f);
    const QSize format(px(PageFormatWidth), px(PageFormatHeight));
    coverWithPageFormat(std::max(ui::fitScale(format, withMargins(formatRoom).size()), readable));
    if (!log_->isHidden())
        sysInfoPlaced();
}

void DesignerFrame::moveEvent(QMoveEvent* e)
{
    QGroupBox::moveEvent(e);
    // Where a pixel is part of a device pixel, a border is drawn whole only
    // at some places: the lists are placed again for the frame's new one.
    const double ratio = devicePixelRatioF();
    if (!fitting_ && scaler_ && scaler_->started() && std::abs(ratio - std::round(ratio)) > 1e-9)
        scaler_->apply(scaler_->factor());
}

void DesignerFrame::moveTopTo(int top)
{
    move(x(), int(std::lround(px(top) * factor())));
}

void DesignerFrame::lowerTo(int top)
{
    const int lowest = std::max(fittedAt_.y(), withMargins(room_).bottom() + 1 - height());
    move(x(), std::min(int(std::lround(px(top) * factor())), lowest));
}

void DesignerFrame::coverWithPageFormat(double factor)
{
    // At the window's top, in the middle of its width, and over the whole
    // frame, so that nothing of the frame shows through; never past the
    // window's edges.
    const QWidget* window = parentWidget();
    const QSize size = ui::scaledSize(QSize(px(PageFormatWidth), px(PageFormatHeight)), factor);
    QRect own(QPoint(std::max(0, (window->width() - size.width()) / 2), 0), size);
    if (!isHidden())
        own |= geometry();
    own &= window->rect();
    if (own == FFormatReport->geometry() && factor == formatScaler_->factor())
        return;
    FFormatReport->setGeometry(own);
    // Placed first: its boxes' borders are whole at whole places in the window.
    formatScaler_->apply(factor);
}

void DesignerFrame::windowLoaded()
{
    TDrive1->hide();
    TDir1->hide();
    TFileName->hide();
    initStatementLists();
    HS1->setEnabled(false);
    hide();
}

void DesignerFrame::showDefinition()
{
    showText(Q1, def.Q1);
    showText(Q2, def.Q2);
    showEntries(f1, def.f1);
    showEntries(f2, def.f2);
    showEntries(LWidth, def.LWidth);
    showEntries(LSpace, def.LSpace);
    showEntries(LTotal, def.LTotal);
    showEntries(LGroup, def.LGroup);
    showEntries(LFormat, def.LFormat);
    showEntries(Lpara, def.Lpara);
    showEntries(LparaFmt, def.LparaFmt);
    showEntries(LparaState, def.LparaState);
    showEntries(LparaDisp, def.LparaDisp);
    if (SLNo->isChecked() != (def.SLNo != 0))
        SLNo->setChecked(def.SLNo != 0);
    showText(FSection, def.FSection);
    showText(FreportName, def.FreportName);
    showText(Pwd, def.Pwd);
    showText(SuPwd, def.SuPwd);
    showText(TDB, def.TDB);
    showStatements();
    showPageFormat();
}

void DesignerFrame::definitionLoaded()
{
    ConditionCount = 0;
    // A load leaves no row selected, whatever the lists held before.
    // The statement lists too, also when the stored lines are the ones
    // already shown; an open line editor or font picker would write into
    // the new lines, so they close.
    for (QListWidget* l : {f1, f2, LWidth, LSpace, LTotal, LGroup, LFormat, Lpara, LparaFmt, LparaState, LparaDisp,
                           LMultiLine0, LMFont0, LMSize0, LMultiLine, LMFont, LMSize}) {
        const bool blocked = l->blockSignals(true);
        l->clear();
        l->blockSignals(blocked);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{MultiText0, MultiText, CFontNames, CFontSize})
        w->hide();
    showDefinition();
}

QStringList& DesignerFrame::entriesOf(QListWidget* list)
{
    if (list == f1) return def.f1;
    if (list == f2) return def.f2;
    if (list == LWidth) return def.LWidth;
    if (list == LSpace) return def.LSpace;
    if (list == LTotal) return def.LTotal;
    if (list == LGroup) return def.LGroup;
    if (list == LFormat) return def.LFormat;
    if (list == Lpara) return def.Lpara;
    if (list == LparaFmt) return def.LparaFmt;
    if (list == LparaState) return def.LparaState;
    return def.LparaDisp;
}

void DesignerFrame::setEntry(QListWidget* list, int row, const QString& text)
{
    QStringList& entries = entriesOf(list);
    if (row < 0 || row >= entries.size() || row >= list->count())
        return;
    entries[row] = text;
    list->item(row)->setText(text);
}

// The designer stays open after the password box has been cleared or
// changed: what writes the definition out asks for the right again.
bool DesignerFrame::rightStillHeld()
{
    if (host_.masterTyped())
        return true;
    ui::msgBox(QStringLiteral("You have no right to open the Report Designer."));
    return false;
}

// Parked low, the frame leaves the report the trial run shows above it in
// sight; double-clicked again it goes back to where it opened.
void DesignerFrame::frameDoubleClicked()
{
    if (twips(y() - fittedAt_.y()) >= 20)
        move(fittedAt_);
    else
        moveTopTo(6000);
}

void DesignerFrame::enlargeArea(QPushButton* which)
{
    QWidget* header = findChild<QWidget*>(QStringLiteral("LMultiLine0"));
    QWidget* footer = findChild<QWidget*>(QStringLiteral("LMultiLine"));
    const auto place = [](QWidget* w, int left, int top, int width, int height) {
        if (w)
            ui::setTwipsGeometry(w, left, top, width, height);
    };
    const int q1Width = which == BBody ? QueryWidth : 1000;
    ui::setTwipsGeometry(Q1, 360, 600, q1Width, 2415);
    if (which == BHeader) {
        place(header, 1400, 600, 8000, 2500);
        place(footer, 9400, 1800, 1000, 1230);
    } else if (which == BBody) {
        place(header, 6480, 600, 4095, 1230);
        place(footer, 6480, 1800, 4095, 1230);
    } else {
        place(header, 9400, header ? twips(ui::designRect(header).y()) : 600, 1000, 1230);
        place(footer, 1400, 600, 8000, 2500);
    }
    for (QPushButton* b : {BHeader, BBody, BFooter})
        b->setEnabled(b != which);
    if (header)
        header->raise();
    if (footer)
        footer->raise();
}

void DesignerFrame::loadReportPressed()
{
    if (!TFileName->isHidden()) {
        TFileName->hide();
        TDir1->hide();
        TDrive1->hide();
        return;
    }
    {
        const bool blocked = TDrive1->blockSignals(true);
        TDrive1->clear();
        for (const QFileInfo& d : QDir::drives()) {
            auto* item = new QListWidgetItem(QDir::toNativeSeparators(d.absoluteFilePath()), TDrive1);
            item->setData(Qt::UserRole, d.absoluteFilePath());
        }
        TDrive1->blockSignals(blocked);
    }
    for (QListWidget* l : {TDrive1, TDir1, TFileName}) {
        l->show();
        l->raise();
    }
    // The file list is read again, so that a script written since shows.
    showFolder(importFolder);
    TFileName->setFocus();
}

void DesignerFrame::showFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    importFolder = dir.absolutePath();
    TDir1->clear();
    // The folder's ancestors from the root down, then its own folders.
    QStringList chain;
    for (QDir d = dir;; ) {
        chain.prepend(d.absolutePath());
        if (!d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& path : chain) {
        const QString name = QDir(path).isRoot() ? QDir::toNativeSeparators(path) : QDir(path).dirName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, TDir1);
        item->setData(Qt::UserRole, path);
        ++depth;
    }
    TDir1->setCurrentRow(TDir1->count() - 1);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, TDir1);
        item->setData(Qt::UserRole, dir.filePath(sub));
    }
    TFileName->clear();
    TFileName->addItems(dir.entryList(QDir::Files, QDir::Name));
}

void DesignerFrame::importChosen()
{
    QListWidgetItem* item = TFileName->currentItem();
    if (!item || !rightStillHeld())
        return;
    TFileName->hide();
    TDir1->hide();
    TDrive1->hide();
    ImportScript(importFolder, item->text(), def.Q1);
    showDefinition();
}

// The log list stands over the frame's parameter lists, at the frame's
// factor.
void DesignerFrame::sysInfoPlaced()
{
    const QRect design(px(6600 - FrameLeft), px(120 + 500), px(3855), px(4740));
    log_->setGeometry(ui::scaledRect(design, factor()).translated(pos()));
}

void DesignerFrame::sysInfoPressed()
{
    sysInfoPlaced();
    log_->setVisible(log_->isHidden());
    if (!log_->isHidden())
        log_->raise();
}

void DesignerFrame::clearInfoPressed() { log_->clear(); }

void DesignerFrame::formatPressed()
{
    if (!FFormatReport)
        return;
    coverWithPageFormat(formatFactor());
    FFormatReport->show();
    FFormatReport->raise();
}

void DesignerFrame::cancelPressed()
{
    if (FFormatReport)
        FFormatReport->hide();
    hide();
    log_->hide();
}

void DesignerFrame::savePressed()
{
    if (!rightStillHeld())
        return;
    // A save that was refused, cancelled or failed keeps the designer open
    // with its work, so that the user can mend it and save again.
    if (SaveDefinition(def) != SaveOutcome::Saved)
        return;
    if (FFormatReport)
        FFormatReport->hide();
    hide();
    host_.definitionSaved();
}

void DesignerFrame::exportPressed()
{
    if (!rightStillHeld())
        return;
    ExportDefinition(def);
    host_.showOutputFile();
    FBClose->click();
}

bool DesignerFrame::designerEvent(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (o == this) {
        if (t == QEvent::MouseButtonPress) {
            drag_.press(this, static_cast<QMouseEvent*>(e)->position().toPoint());
        } else if (t == QEvent::MouseButtonRelease) {
            drag_.release(this, static_cast<QMouseEvent*>(e)->position().toPoint());
        } else if (t == QEvent::MouseButtonDblClick) {
            frameDoubleClicked();
        }
        return false;
    }
    if (t == QEvent::MouseButtonPress && o == f1->viewport()) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            addColumn();
            return true;
        }
        return false;
    }
    if (t == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(o); edit && (edit == Twidth || edit == TSpace || edit == TotalFormat))
            edit->selectAll();
        return false;
    }
    if (t != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const bool space = k->key() == Qt::Key_Space && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (o == Q1 && (k->modifiers() & Qt::ControlModifier)) {
        if (k->key() == Qt::Key_A) {
            Q1->selectAll();
            return true;
        }
        if (k->key() == Qt::Key_E) {
            QClipboard* clip = QGuiApplication::clipboard();
            clip->clear();
            clip->setText(def.Q1);
            Check->click();
            return true;
        }
        return false;
    }
    if (o == Q2 && (enter || space)) {
        // The lists follow the text as it stands before the key goes in.
        rebuildParameters();
        return false;
    }
    if (o == f1 && space) {
        addCondition();
        return true;
    }
    if (o == f1 && enter) {
        addColumn();
        return true;
    }
    if (enter && (o == LWidth || o == LSpace || o == LFormat)) {
        enterInColumnList(static_cast<QListWidget*>(o));
        return true;
    }
    if (enter && (o == Twidth || o == TSpace || o == TotalFormat)) {
        enterInEditor(static_cast<QLineEdit*>(o));
        return true;
    }
    if (enter && o == LparaState) {
        editLookup();
        return true;
    }
    if (enter && o == Tpara) {
        commitLookup();
        return true;
    }
    if (enter && o == TFileName) {
        importChosen();
        return true;
    }
    return false;
}

}  // namespace reports
