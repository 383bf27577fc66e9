#include "reports/window/reportwriter.h"

#include "common/clock.h"
#include "common/runtime.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/session.h"
#include "common/ui/busy.h"
#include "common/ui/msgbox.h"
#include "common/ui/scaling.h"
#include "common/ui/twips.h"
#include "reports/designer/definitionsaves.h"
#include "reports/engine/formatplan.h"
#include "reports/engine/pagelayout.h"
#include "reports/engine/reportengine.h"
#include "reports/engine/reportsql.h"
#include "reports/store/outputfile.h"
#include "reports/window/definitionloads.h"
#include "reports/window/printedreport.h"
#include "reports/window/printing.h"
#include "reports/window/reportpreview.h"
#include "schema/masterpassword.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTextEdit>

namespace reports {

using ui::px;
using ui::twips;

ReportWriter::ReportWriter() : ui::Form(QStringLiteral("ReportWriter"))
{
    setWindowTitle(QStringLiteral("Reports - Tarnix++"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Its panels follow the window's size and place (see layoutForm).
    keepOwnLayout();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));  // &H00808000&
    setPalette(pal);
    setEnterMovesFocus(false);

    RTBReport = placed<QTextEdit>(0, 0, 6900, 2400, QStringLiteral("RTBReport"));
    RTBReport->setReadOnly(true);
    RTBReport->setLineWrapMode(QTextEdit::NoWrap);
    RTBReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    LSysInfo = placed<QListWidget>(6600, 620, 3855, 4740, QStringLiteral("LSysInfo"));
    LSysInfo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LSysInfo->setToolTip(QStringLiteral("System Information"));
    LSysInfo->hide();
    RBPreview = placed<QPushButton>(600, 200, 1455, 375, QStringLiteral("RBPreview"), QStringLiteral("Pr&eview"));
    RBSavePdf = placed<QPushButton>(2280, 200, 1815, 375, QStringLiteral("RBSavePdf"), QStringLiteral("Save as PD&F"));
    for (QPushButton* b : {RBPreview, RBSavePdf}) {
        b->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25));
        b->hide();
    }
    RBPreview->setToolTip(QStringLiteral("The pages as they print, with zoom and paging"));
    RBSavePdf->setToolTip(QStringLiteral("Save the pages as a PDF file"));
    connect(RBPreview, &QPushButton::clicked, this, [this] { previewPressed(); });
    connect(RBSavePdf, &QPushButton::clicked, this, [this] { savePdfPressed(); });

    buildSelectionBar();
    buildPanel();
    Frame1 = new DesignerFrame(this, def, LSysInfo, *this);
    // The designer's save writes only over the version the window shows.
    def.shownVersion = StoredVersion();

    // The designer is open to whoever typed the master password; a new
    // login finds it closed and the password box empty.
    connect(Session::events(), &SessionEvents::userChanged, this, [this] {
        Frame1->cancelPressed();
        MBEdit->hide();
        UPassword->clear();
    });
}

void ReportWriter::buildSelectionBar()
{
    const QFont labelFont = ui::makeFont(QStringLiteral("Times New Roman"), 12, true);
    const QFont listFont = ui::makeFont(QStringLiteral("Times New Roman"), 12);
    const QFont buttonFont = ui::makeFont(QStringLiteral("Times New Roman"), 11.25);
    Line5 = placed<QFrame>(0, 0, 7000, 30, QStringLiteral("Line5"));
    Line6 = placed<QFrame>(0, 15, 7000, 15, QStringLiteral("Line6"));
    for (QFrame* l : {Line5, Line6}) {
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Plain);
    }
    Line5->setStyleSheet(QStringLiteral("color: #C0C0C0"));
    Line5->setLineWidth(2);
    Line6->setStyleSheet(QStringLiteral("color: #808080"));

    Label32 = label(QStringLiteral("Label32"), QStringLiteral("Password"), 480, 200, 1215, 300);
    UPassword = placed<QLineEdit>(1800, 200, 3495, 315, QStringLiteral("UPassword"));
    UPassword->setEchoMode(QLineEdit::Password);
    // Longer than the historic ten characters, so that an installation's
    // longer master password can be typed.
    UPassword->setMaxLength(40);
    UPassword->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75));
    UPassword->installEventFilter(this);
    Label21 = label(QStringLiteral("Label21"), QStringLiteral("Department"), 480, 600, 1215, 300);
    Section = placed<QComboBox>(1800, 600, 3495, 360, QStringLiteral("Section"));
    Label22 = label(QStringLiteral("Label22"), QStringLiteral("Report "), 480, 1000, 1215, 300);
    ReportName = placed<QComboBox>(1800, 1000, 3495, 360, QStringLiteral("ReportName"));
    for (QLabel* l : {Label32, Label21, Label22})
        l->setFont(labelFont);
    Section->setFont(listFont);
    ReportName->setFont(listFont);
    MBEdit = placed<QPushButton>(600, 1500, 1455, 375, QStringLiteral("MBEdit"), QStringLiteral("E&dit Report"));
    MBView = placed<QPushButton>(2280, 1500, 1455, 375, QStringLiteral("MBView"), QStringLiteral("&Report"));
    MBExit = placed<QPushButton>(3960, 1500, 1335, 375, QStringLiteral("MBExit"), QStringLiteral("C&lose"));
    pairCaptions({{"Label32", UPassword}, {"Label21", Section}, {"Label22", ReportName}});
    for (QPushButton* b : {MBEdit, MBView, MBExit})
        b->setFont(buttonFont);

    connect(UPassword, &QLineEdit::textChanged, this, [this] { ReportName->setCurrentIndex(-1); });
    connect(Section, &QComboBox::activated, this, [this] { sectionChosen(); });
    connect(ReportName, &QComboBox::activated, this, [this] { reportChosen(); });
    connect(MBEdit, &QPushButton::clicked, this, [this] { editPressed(); });
    connect(MBView, &QPushButton::clicked, this, [this] { reportPressed(); });
    connect(MBExit, &QPushButton::clicked, this, [this] { close(); });
}

void ReportWriter::onLoad()
{
    ui::setBackgroundPicture(this, QStringLiteral("all.jpg"));
    PlaceSelectionBox();
    MBEdit->hide();
    Frame1->windowLoaded();
    CalledBySystem = false;
    RTBReport->hide();
    setViewerButtons(false);
    FPara->hide();
    RBPrint->setEnabled(false);
    runState.PageLine = 1;
    Section->clear();
    Section->addItems(FillSections());
    Section->setCurrentIndex(-1);
    def.TDB = QStringLiteral("RW");
    Frame1->showDefinition();
}

void ReportWriter::setWindowTwips(int left, int top, int width, int height)
{
    move(px(left), px(top));
    setSizeTwips(width, height);
}

void ReportWriter::setSizeTwips(int width, int height)
{
    twipsW_ = width;
    twipsH_ = height;
    resize(px(width), px(height));
    layoutForm();
}

int ReportWriter::heightTwips() const { return px(twipsH_) == height() ? twipsH_ : twips(height()); }

int ReportWriter::widthTwips() const { return px(twipsW_) == width() ? twipsW_ : twips(width()); }

void ReportWriter::PlaceSelectionBox()
{
    // In the desktop's free area, below the main window's menu rows.
    const QRect g = ui::freeArea(screen());
    setWindowTwips(twips(g.x() + g.width() / 2) - 3500, twips(g.y() + g.height() / 2) - 1300, 7000, 2600);
}

void ReportWriter::fullScreen()
{
    // The whole free area, its frame included.
    const QRect g = ui::freeArea(screen());
    const QMargins m = ui::frameMargins(this);
    setWindowTwips(twips(g.x()), twips(g.y()), twips(g.width() - m.left() - m.right()),
                   twips(g.height() - m.top() - m.bottom()));
}

void ReportWriter::resizeEvent(QResizeEvent* e)
{
    ui::Form::resizeEvent(e);
    layoutForm();
    // A window of another size fits the designer anew; a run that leaves
    // the size as it was leaves the frame where its user put it.
    if (designerShown() && e->size() != e->oldSize())
        Frame1->fitInto(designerRoom(), rect());
}

QRect ReportWriter::designerRoom() const
{
    const int H = heightTwips();
    return QRect(0, 0, width(), H > 2500 ? px(H - 2500) : height());
}

void ReportWriter::layoutForm()
{
    const int H = heightTwips();
    const int W = widthTwips();
    const int y = H > 2500 ? H - 2500 : 0;
    ui::setTwipsGeometry(Line5, 0, y, W, 30);
    ui::setTwipsGeometry(Line6, 0, y + 15, W, 15);
    const auto top = [](QWidget* w, int t) { w->move(w->x(), px(t)); };
    top(Label32, y + 100);
    top(UPassword, y + 100);
    top(Label21, y + 500);
    top(Section, y + 500);
    top(Label22, y + 900);
    top(ReportName, y + 900);
    for (QWidget* b : {static_cast<QWidget*>(MBEdit), static_cast<QWidget*>(MBView), static_cast<QWidget*>(MBExit)})
        top(b, y + 1400);
    ui::setTwipsGeometry(FPara, W - (5655 + 200), H - (panelHeight + 800), 5655, panelHeight);
    const int viewerHeight = y > 100 ? y - 100 : twips(RTBReport->height());
    ui::setTwipsGeometry(RTBReport, 0, twips(RTBReport->y()), W - 100, viewerHeight);
    // Under the viewer, where the selection bar stands when it is shown.
    top(RBPreview, y + 200);
    top(RBSavePdf, y + 200);
}

void ReportWriter::setViewerButtons(bool shown)
{
    for (QPushButton* b : {RBPreview, RBSavePdf}) {
        b->setVisible(shown);
        b->setEnabled(shown);
        if (shown)
            b->raise();
    }
}

void ReportWriter::setBarVisible(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{UPassword, Section, ReportName, MBView, MBExit, Label32,
                                                      Label21, Label22, Line5, Line6})
        w->setVisible(on);
}

void ReportWriter::sectionChosen()
{
    const QStringList names = ListReportNames(Section->currentText(), def);
    ReportName->clear();
    ReportName->addItems(names);
    ReportName->setCurrentIndex(-1);
}

void ReportWriter::reportChosen()
{
    const LoadOutcome o = LoadDefinition(def, ReportName->currentText(), UPassword->text(), systemLoad_);
    Frame1->definitionLoaded();
    if (o == LoadOutcome::Loaded || o == LoadOutcome::DetailsFailed) {
        if (const int s = Section->findText(def.FSection, Qt::MatchExactly); s >= 0)
            Section->setCurrentIndex(s);
        if (const int r = ReportName->findText(def.FreportName, Qt::MatchExactly); r >= 0)
            ReportName->setCurrentIndex(r);
    }
}

// The lists show what is stored at once: a report saved under a new name
// or section is there without reopening the window, chosen as the one the
// window holds. The definition itself stays as saved (a pick in the lists
// would reload it or empty its name).
void ReportWriter::listSaved()
{
    Section->clear();
    Section->addItems(FillSections());
    Section->setCurrentIndex(-1);
    ReportName->clear();
    if (!chooseExactly(Section, rt::trimBlanks(def.FSection)))
        return;
    ReportName->addItems(ReportNamesOf(Section->currentText()));
    ReportName->setCurrentIndex(-1);
    chooseExactly(ReportName, rt::trimBlanks(def.FreportName));
}

void ReportWriter::reportPressed()
{
    if (def.Q1.isEmpty() && def.LMultiLine0.isEmpty() && def.LMultiLine.isEmpty()) {
        ui::msgBox(QStringLiteral("Report Not Defined"));
        return;
    }
    setBarVisible(false);
    FPara->move(0, 0);
    BuildParameterPanel();
}

void ReportWriter::sysInfo(const QString& line) { LSysInfo->addItem(line); }

bool ReportWriter::view()
{
    RTBReport->clear();
    runState.startRun();
    spans = StatementSpans();
    RTBReport->hide();
    RBPrint->setEnabled(false);
    printed_.reset();
    setViewerButtons(false);
    // Nothing of the report runs (its statements may write) while its
    // output would be written where others could read or replace it.
    if (const QString refused = prepareOutputFolder(); !refused.isEmpty()) {
        ui::msgBox(refused);
        Frame1->showDefinition();
        return false;
    }
    if (def.FWindows != 0) {
        QFont f = ui::makeFont(def.FFont1.trimmed(), def.FSize1.trimmed().toDouble(), def.FBold1 != 0,
                               def.FItalic1 != 0, def.FUnderline1 != 0);
        RTBReport->document()->setDefaultFont(f);
    } else {
        // A plain paper shows in the viewer's own fixed font, not in the
        // base font of an earlier run in the system's fonts.
        RTBReport->document()->setDefaultFont(RTBReport->font());
    }
    sysInfo(QStringLiteral("Time Before Loading Query: ") + Clock::time().toString(QStringLiteral("HH:mm:ss")));

    ParameterValues values;
    for (int i = 0; i < Rows; ++i)
        values.values << TA[i]->text();
    values.keyRows = keyRows_;
    db::Dialect dialect;
    try {
        db::OpenScope c(db::D().C());
        dialect = c->dialect();
    } catch (...) {
        // The run reports the connection's failure itself.
    }
    const QString bad = ResolveDefinition(def, values, dialect);
    if (!bad.isEmpty()) {
        ui::msgBox(QStringLiteral("Invalid value for parameter ") + bad);
        Frame1->showDefinition();
        return false;
    }

    // The statements run where the user can stop them; once he has, the
    // statements that fail for it are not reported one by one.
    ui::Busy busy(this, QStringLiteral("Running the report ") + ReportName->currentText().trimmed() + QStringLiteral("..."));
    EngineSinks sinks;
    sinks.message = [&busy](const QString& m) {
        if (!busy.cancelled())
            ui::msgBox(m);
    };
    sinks.sysInfo = [this](const QString& m) { sysInfo(m); };
    ConnectionSql sql(db::D().C(), [&busy](const std::function<db::Recordset()>& statement) {
        return busy.call(statement);
    });
    const QString path = outputFilePath();
    const RunOutcome outcome = RunReportEngine({.definition = def, .reportName = ReportName->currentText(),
                                                .outputPath = path, .sql = sql, .state = runState, .footer = footer,
                                                .spans = spans, .sinks = sinks});
    if (busy.cancelled()) {
        sysInfo(QStringLiteral("Report cancelled: ") + Clock::time().toString(QStringLiteral("HH:mm:ss")));
        ui::msgBox(QStringLiteral("The report was cancelled."));
        Frame1->showDefinition();
        return false;
    }
    if (outcome.outputWritten && LoadReportDocument(path, *RTBReport->document(), sinks.sysInfo))
        showRun();
    Frame1->showDefinition();
    fullScreen();
    return true;
}

void ReportWriter::showRun()
{
    const FormatPlan plan = BuildFormatPlan(def, runState, spans);
    for (const QString& l : plan.log)
        sysInfo(l);
    ApplyFormatPlan(plan, *RTBReport->document());
    MarkPrintedPages(runState, pageFormatOf(def), *RTBReport->document());
    // Nothing stays selected, so that "Print" prints the whole report.
    QTextCursor c = RTBReport->textCursor();
    c.clearSelection();
    c.movePosition(QTextCursor::Start);
    RTBReport->setTextCursor(c);
    RTBReport->show();
    // The panel stays as its caller left it: shown by "&Report" and
    // "Vie&w report", hidden by the designer's trial run, which must not
    // bring back rows of an earlier build. Shown, it stays over the report.
    FPara->raise();
    RBPrint->setEnabled(true);
    setViewerButtons(true);
    if (preview_)
        preview_->setReport(ReportName->currentText(), printedReport());
}

void ReportWriter::exitPressed()
{
    if (CalledBySystem) {
        close();
        return;
    }
    RTBReport->hide();
    setViewerButtons(false);
    if (preview_)
        preview_->close();
    FPara->hide();
    setBarVisible(true);
    Frame1->hide();
    MBExit->setFocus();
    PlaceSelectionBox();
}

void ReportWriter::printPressed()
{
    QString failure;
    if (def.FWindows != 0) {
        failure = PrintViewer(*RTBReport, *printedReport(), askingWindow());
    } else {
        failure = RunPrintCommand(QFileInfo(outputFilePath()).absolutePath());
    }
    if (!failure.isEmpty())
        ui::msgBox(failure);
}

std::shared_ptr<const PrintedReport> ReportWriter::printedReport()
{
    if (!printed_)
        printed_ = std::make_shared<const PrintedReport>(*RTBReport->document(), def.FWindows == 0);
    return printed_;
}

ReportPreview* ReportWriter::preview() const { return preview_.data(); }

void ReportWriter::previewPressed()
{
    if (preview_) {
        preview_->show();
        preview_->raise();
        preview_->activateWindow();
        return;
    }
    preview_ = new ReportPreview(this, ReportName->currentText(), printedReport());
    preview_->onPrint = [this] { printPressed(); };
    preview_->onSavePdf = [this] { savePdfPressed(); };
    preview_->show();
    preview_->raise();
    preview_->activateWindow();
}

// The window a dialog of the viewer stands over: the preview when the user
// is working in it.
QWidget* ReportWriter::askingWindow()
{
    if (preview_ && preview_->isVisible() && preview_->isActiveWindow())
        return preview_;
    return this;
}

void ReportWriter::savePdfPressed()
{
    const QString failure = SaveAsPdf(askingWindow(), *printedReport(), ReportName->currentText());
    if (!failure.isEmpty())
        ui::msgBox(failure);
}

void ReportWriter::editPressed()
{
    // Asked again at every opening: the button stays shown after the box
    // has been cleared or changed.
    if (!masterTyped()) {
        ui::msgBox(QStringLiteral("You have no right to open the Report Designer."));
        return;
    }
    Frame1->show();
    Frame1->raise();
    fullScreen();
    Frame1->fitInto(designerRoom(), rect());
    Frame1->Q1->setFocus();
}

void ReportWriter::passwordKey(int key)
{
    if (key != Qt::Key_F2 && key != Qt::Key_F12 && key != Qt::Key_F5)
        return;
    // The designer is for the holder of the installation's master password.
    if (!masterTyped())
        return;
    MBEdit->show();
    if (key == Qt::Key_F5) {
        editPressed();
        Frame1->lowerTo(5000);
    }
}

bool ReportWriter::designerShown() const { return !Frame1->isHidden(); }

bool ReportWriter::masterTyped() const
{
    // Asked of the database on connection C, which this window uses; a
    // database that cannot be asked opens nothing.
    const QString typed = UPassword->text();
    if (typed.isEmpty() || typed == refusedMaster_)
        return false;
    const auto ask = [&](db::Connection& c) {
        if (const QString wait = schema::masterPasswordWait(c); !wait.isEmpty()) {
            ui::msgBox(wait);
            return false;
        }
        const bool accepted = schema::isMasterPassword(c, typed);
        refusedMaster_ = accepted ? QString() : typed;
        return accepted;
    };
    try {
        db::Connection& c = db::D().C();
        if (c.isOpen())
            return ask(c);
        db::OpenScope scope(c);
        return ask(c);
    } catch (const db::DbError&) {
        return false;
    }
}

void ReportWriter::showParameterPanel()
{
    BuildParameterPanel();
    FPara->show();
}

void ReportWriter::trialRun()
{
    FPara->hide();
    BView->click();
}

void ReportWriter::showOutputFile()
{
    // A file that could not be written has been reported; the viewer then
    // shows what the file holds, or keeps its text when there is none.
    QFile f(outputFilePath());
    if (f.open(QIODevice::ReadOnly))
        RTBReport->setPlainText(QString::fromUtf8(f.readAll()));
    printed_.reset();
    RTBReport->show();
}

void ReportWriter::definitionSaved() { listSaved(); }

void ReportWriter::pageFormatOpen(bool open)
{
    if (open == formatHidBar_)
        return;
    if (open) {
        // Already away (the parameter panel is shown): nothing to bring back.
        if (UPassword->isHidden())
            return;
        formatHidBar_ = true;
        editShownBeforeFormat_ = !MBEdit->isHidden();
        setBarVisible(false);
        MBEdit->hide();
    } else {
        formatHidBar_ = false;
        if (FPara->isHidden()) {
            setBarVisible(true);
            MBEdit->setVisible(editShownBeforeFormat_);
        }
    }
}

bool ReportWriter::chooseExactly(QComboBox* box, const QString& text)
{
    int last = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == text)
            last = i;
    if (last >= 0)
        box->setCurrentIndex(last);
    return last >= 0;
}

QString ReportWriter::systemReport(const QString& name, const QStringList& keys, bool run)
{
    Frame1->FConfigName->setText(QString::number(keys.size()) + QLatin1Char('.') + name);
    QString items;
    for (const QString& k : keys)
        items += QLatin1Char('[') + k + QLatin1Char(']');
    Frame1->FITems->setText(items.isEmpty() ? QStringLiteral("[]") : items);
    // The entry's load opens every definition; nothing goes into the
    // password box.
    bool found = false;
    if (chooseExactly(Section, QStringLiteral("SYSTEM"))) {
        sectionChosen();
        if (chooseExactly(ReportName, name)) {
            systemLoad_ = true;
            reportChosen();
            systemLoad_ = false;
            found = def.FreportName == name && !(def.Q1.isEmpty() && def.LMultiLine0.isEmpty() && def.LMultiLine.isEmpty());
        }
    }
    if (!found) {
        // Nothing of an earlier definition may run with this key.
        def = ReportDefinition();
        def.shownVersion = StoredVersion();
        Frame1->definitionLoaded();
        ReportName->setCurrentIndex(-1);
        ui::msgBox(QStringLiteral("Report Not Defined"));
        if (isHidden())
            close();
        return {};
    }
    if (run)
        CalledBySystem = true;
    show();
    raise();
    activateWindow();
    reportPressed();
    for (int i = 0; i < keys.size() && i < Rows; ++i) {
        TA[i]->setText(keys.at(i));
        keyRows_.insert(i);
        for (QWidget* w : std::initializer_list<QWidget*>{LA[i], TA[i], TD[i], TC[i], HA[i]})
            w->hide();
    }
    if (!run)
        return QStringLiteral("Complete");
    return view() ? QStringLiteral("Complete") : QString();
}

}  // namespace reports
