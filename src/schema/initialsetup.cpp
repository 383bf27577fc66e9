/*
 * Runs the setup window, which lists and runs the statements that build or upgrade the database,
 * and purges or drops its tables. Loading takes the seed values into seeds_, and buildList joins
 * them with the two starting numbers in the boxes, both for the list on screen and for the run. An
 * update goes through the number checks, then the password of su, then updateDatabase, whose
 * result decides the messages. Purge and drop work from the table list, ask for the right
 * themselves and report in FDel; dropAll leaves the tables it passed over in skipping_, which
 * paintEvent draws.
 */
#include "schema/initialsetup.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/dialogue.h"
#include "common/password.h"
#include "common/runtime.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "schema/indexes.h"
#include "schema/maintenance.h"
#include "schema/tables.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <utility>

namespace schema {

namespace {

QFont timesFont(double points, bool bold = false, bool italic = false)
{
    return ui::makeFont(QStringLiteral("Times New Roman"), points, bold, italic);
}

}  // namespace

F_InitialSetup::F_InitialSetup() : ui::Form(QStringLiteral("F_InitialSetup"))
{
    setWindowTitle(QStringLiteral("Initial Setup for HIS"));
    setTwipsSize(9195, 7965);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    setPalette(pal);

    auto label = [&](const QString& name, const QString& text, int left, int top, const QFont& font) {
        QLabel* l = control<QLabel>(name, text);
        l->setFont(font);
        l->move(ui::px(left), ui::px(top));
        l->adjustSize();
        return l;
    };
    const QFont plain = timesFont(8.25);
    Label7 = label(QStringLiteral("Label7"), QStringLiteral("Initialise Details"), 480, 240, timesFont(12, true, true));
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Receipt No"), 240, 840, plain);
    FReceiptNo = placed<QLineEdit>(1440, 720, 1215, 375, QStringLiteral("FReceiptNo"), QStringLiteral("10001"));
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("Patient ID No"), 2880, 840, plain);
    FRFCode = placed<QLineEdit>(3960, 720, 1575, 375, QStringLiteral("FRFCode"), QStringLiteral("1001"));
    for (QLineEdit* box : {FReceiptNo, FRFCode}) {
        box->setFont(timesFont(11.25, true));
        box->setStyleSheet(QStringLiteral("background-color: #ffffc0;"));
        connect(box, &QLineEdit::editingFinished, this, [this, box] { normalise(box); });
    }
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Creating and Updating Database"), 240, 1200, timesFont(12, true));
    FUpdate = control<QListWidget>(QStringLiteral("FUpdate"));
    FUpdate->setFont(timesFont(8.25, false, true));
    ui::setTwipsGeometry(FUpdate, 960, 1560, 6975, 3000);
    FVer = label(QStringLiteral("FVer"), QStringLiteral("Current Version is  0"), 960, 4560, timesFont(12, true, true));
    Label10 = label(QStringLiteral("Label10"), QStringLiteral("DataBase Maintenance ( Do not Run on Installation )"), 0, 5040,
                    timesFont(12, true, true));
    LDeletefiles = control<QListWidget>(QStringLiteral("LDeletefiles"));
    LDeletefiles->setFont(timesFont(11.25, true));
    ui::setTwipsGeometry(LDeletefiles, 960, 5400, 4335, 2100);
    // Sends the list's key presses through eventFilter, where Enter does what the double click
    // below does.
    LDeletefiles->installEventFilter(this);
    connect(LDeletefiles, &QListWidget::itemDoubleClicked, this, [this] { purgeSelected(); });
    FDel = label(QStringLiteral("FDel"), QStringLiteral("File .."), 5400, 5400, plain);
    pairCaptions({{"Label1", FReceiptNo}, {"Label6", FRFCode}, {"Label4", FUpdate}, {"Label10", LDeletefiles}});
    auto button = [&](const QString& name, const QString& caption, int top) {
        QPushButton* b = control<QPushButton>(name, caption);
        b->setFont(timesFont(12, true));
        ui::setTwipsGeometry(b, 5520, top, 1500, 375);
        return b;
    };
    TestTables = button(QStringLiteral("TestTables"), QStringLiteral("&Update"), 5880);
    BAdvanced = button(QStringLiteral("BAdvanced"), QStringLiteral("Z A P..."), 6480);
    BExit = button(QStringLiteral("BExit"), QStringLiteral("E&xit"), 7080);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("( Press { Enter key ) to delete deleted records )"), 720, 7560, plain);

    connect(TestTables, &QPushButton::clicked, this, [this] { runUpdate(); });
    connect(BAdvanced, &QPushButton::clicked, this, [this] { dropAll(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

// Decides at load whether the table list and the Z A P button are enabled, and is asked again by
// purgeSelected and dropAll, so neither relies on the state of the widgets alone.
bool F_InitialSetup::maintenanceAllowed() const
{
    return ui::hasRight(QStringLiteral("Initial Setup"));
}

void F_InitialSetup::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {TestTables, BAdvanced, BExit});
        },
        ui::onR([&](db::Connection& r) {
            // Without HospitalM there is no version to read, and FVer keeps the version 0 that the
            // constructor gave it.
            if (!tableExists(r, QStringLiteral("HospitalM")))
                return;
            if (const std::optional<QString> v = storedVersionText(r))
                FVer->setText(QStringLiteral("Current Version is : ") + rt::plainNumber(rt::val(*v)));
            FVer->adjustSize();
        }),
        [&] {
            LDeletefiles->clear();
            QStringList names;
            // The names come from the program's own table definitions, not from the database, so
            // the list can name a table that the database does not hold yet.
            for (const db::TableDef& t : tables())
                names << t.name;
            LDeletefiles->addItems(db::sortedIgnoringCase(names));
        },
        [&] {
            // The list takes the date, time and user of this moment; Update
            // only takes the starting numbers anew.
            seeds_ = currentSeeds();
            // buildList reads seeds_, so the seeds must be taken before the list is filled.
            FUpdate->clear();
            for (const Statement& s : buildList(db::Dialect{}))
                FUpdate->addItem(s.display());
        },
        [&] {
            const bool allowed = maintenanceAllowed();
            LDeletefiles->setEnabled(allowed);
            BAdvanced->setEnabled(allowed);
        },
    });
}

// Works on a copy, so neither the typed numbers nor the hash get into seeds_. An empty hash leaves
// the one in the seeds standing. With the constructor's texts the list starts receipts at 10001
// and patients at 1001.
std::vector<Statement> F_InitialSetup::buildList(const db::Dialect& dialect, const QString& suPasswordHash) const
{
    SeedValues seeds = seeds_;
    if (!suPasswordHash.isEmpty())
        seeds.suPasswordHash = suPasswordHash;
    seeds.receiptStart = rt::val(FReceiptNo->text());
    seeds.patientStart = rt::val(FRFCode->text());
    return statementList(dialect, seeds);
}

bool F_InitialSetup::normalise(QLineEdit* box)
{
    // A number too large to read is reported and left as typed.
    return ui::runHandler([&] { box->setText(rt::plainNumber(rt::val(box->text()))); });
}

// Settles the password of su before an Update and only reads the database. True lets the Update go
// on; hash is filled only when a password was chosen here, and stays as it was when the setting
// supplied one or su exists already. False, after a failed read or a cancelled dialogue, stops the
// Update.
bool F_InitialSetup::chooseSuPassword(QString& hash)
{
    if (seeds_.suPasswordChosen)
        return true;
    int from = SchemaVersion;
    bool suThere = false;
    if (!ui::runOnR([&](db::Connection& r) {
            from = storedVersion(r);
            // Whatever the version says, Update adds no su where one is.
            suThere = from < SuSeedPosition && tableExists(r, QStringLiteral("UserMaster")) &&
                      seedPresent(r, statementList(r.dialect(), seeds_)[SuSeedPosition - 1]);
        }))
        return false;
    if (from >= SuSeedPosition || suThere)
        return true;  // su is there already
    // A refused setting does not end the Update: its reason is shown, and the password is asked
    // for instead.
    if (!seeds_.suSettingRefusal.isEmpty())
        ui::msgBox(seeds_.suSettingRefusal);
    // A new database never gets a user that anybody can log in as, nor one
    // whose password does not fit the login box. Cancel stops the Update.
    const auto ask = [this](const QString& prompt, bool) {
        return ui::passwordBox(QStringLiteral("The new database's first user, su, gives every other user their "
                                              "rights. Its password has at most %1 characters, as many as the "
                                              "login box holds.\n")
                                       .arg(password::LoginLength) +
                                   prompt,
                               windowTitle());
    };
    const auto say = [](const QString& line) { ui::msgBox(line); };
    const std::optional<QString> chosen =
        dialogue::newPassword(ask, say, QStringLiteral("Password of su"), password::loginLengthRefusal);
    if (!chosen)
        return false;
    // Only the hash leaves this method; buildList puts it into the seeds of the run.
    hash = password::hash(*chosen);
    return true;
}

void F_InitialSetup::runUpdate()
{
    // A box that still has the focus may not have been normalised yet, so both are done here
    // before their numbers are checked.
    if (!normalise(FReceiptNo) || !normalise(FRFCode))
        return;
    // The same on every engine, before anything is written: SQLite would
    // keep 1.5 or 3000000000 in its integer column, PostgreSQL refuse the
    // whole Update in the driver's words.
    for (const auto& [box, caption] : {std::pair{FReceiptNo, Label1}, std::pair{FRFCode, Label6}}) {
        if (const QString refusal = startingNumberRefusal(caption->text(), rt::val(box->text())); !refusal.isEmpty()) {
            ui::msgBox(refusal);
            box->setFocus();
            return;
        }
    }
    QString suPasswordHash;
    // Comes before the update starts, so a cancelled password leaves the database untouched.
    if (!chooseSuPassword(suPasswordHash))
        return;
    if (FUpdate->count())
        FUpdate->setCurrentRow(0);
    ui::runHandler([&] {
        db::OpenScope r(db::D().R());
        // This list is the one that runs, not the one on screen: it has the connection's dialect,
        // the numbers now in the boxes and the hash of a password just chosen.
        const std::vector<Statement> list = buildList(r->dialect(), suPasswordHash);
        const UpdateResult res = updateDatabase(*r, list, [&](int p) {
            // Positions count from 1 and rows from 0, so statement 1 highlights row 0. A position
            // beyond the displayed list moves nothing.
            if (p <= FUpdate->count())
                FUpdate->setCurrentRow(p - 1);
        });
        // Closed here and not at the end of the scope, so that the connection is not held open
        // while the message boxes below wait for the user.
        r->close();
        if (!res.ok) {
            // A failedPosition of 0 means that no single statement failed, but the storing of the
            // version did.
            const QString where = res.failedPosition ? QStringLiteral("Statement %1 failed: ").arg(res.failedPosition)
                                                     : QStringLiteral("The new version could not be stored: ");
            ui::msgBox(where + res.error +
                       QStringLiteral("\nNothing was changed; the database stays at version %1.").arg(res.fromVersion));
            return;
        }
        FVer->setText(QStringLiteral("Latest Version is : ") + rt::plainNumber(res.toVersion));
        FVer->adjustSize();
        ui::msgBox(QStringLiteral("Current Version ") + rt::plainNumber(res.toVersion));
        if (const QString notice = indexFailureNotice(res.indexFailures); !notice.isEmpty())
            ui::msgBox(notice);
        // Shown only when this run added su: it began below su's position and did not find su
        // present. An empty hash then means the setting supplied the password, since
        // chooseSuPassword otherwise leaves it empty only where su already exists.
        if (res.fromVersion < SuSeedPosition && !res.present.contains(SuSeedPosition))
            ui::msgBox(QStringLiteral("The new database is ready. Leave the program and start it again, log in as su "
                                      "with %1, and enter the hospital's name and address in \"Hospital Details\" "
                                      "(under Tools): they head every printed paper. In \"User Master\" su gives "
                                      "himself and the other users the rights of the screens.")
                           .arg(suPasswordHash.isEmpty() ? QStringLiteral("the password of the setting SuPassword")
                                                         : QStringLiteral("the password just chosen")));
    });
}

void F_InitialSetup::purgeSelected()
{
    if (!maintenanceAllowed())
        return;
    const QListWidgetItem* item = ui::pickedEntry(LDeletefiles);
    if (!item)
        return;  // only a highlighted table is purged
    const QString table = item->text();
    const bool done = ui::runOnR([&](db::Connection& r) {
        purgeTable(r, table);
    });
    if (done) {
        FDel->setText(QStringLiteral("File ..") + table + QStringLiteral(" Cleaned up "));
        FDel->adjustSize();
    }
    // The highlight moves on whether or not the purge succeeded, so repeated Enter works down the
    // list. Of three tables, row 1 leads to row 2, and row 2 stays, as 3 is not below 3.
    const int row = LDeletefiles->currentRow();
    if (row + 1 < LDeletefiles->count())
        LDeletefiles->setCurrentRow(row + 1);
}

// Drops the listed tables one by one, except those of tablesKeptByDrop. A failure is shown and the
// next table is tried, so tables already dropped stay dropped.
void F_InitialSetup::dropAll()
{
    if (!maintenanceAllowed())
        return;
    db::Connection& c = db::D().R();
    try {
        // Opened before the warning, so a database that cannot be reached is reported without
        // asking for a confirmation first.
        c.open();
    } catch (const db::DbError& e) {
        ui::msgBox(e.description());
        return;
    }
    // Closes the connection on every way out below, the aborted drop included.
    struct Closer {
        db::Connection& c;
        ~Closer() { if (c.isOpen()) c.close(); }
    } closer{c};
    if (ui::msgBox(QStringLiteral("WARNING! - Drop all tables except those which are used by Reports and System Settings"),
                   ui::Buttons::OkCancel) != ui::Answer::Ok) {
        ui::msgBox(QStringLiteral("Drop Aborted...."));
        return;
    }
    // Emptied first, or a second run would list the skipped tables twice.
    skipping_.clear();
    for (int i = 0; i < LDeletefiles->count(); ++i) {
        const QString table = LDeletefiles->item(i)->text();
        if (tablesKeptByDrop().contains(table)) {
            skipping_ << QStringLiteral("Skipping ") + table;
            continue;
        }
        // The number is the table's row in the list, counted from 0 with the skipped tables
        // included, so it can jump.
        FDel->setText(rt::reportKeyText(i) + QStringLiteral(" - Dropping table ") + table);
        FDel->adjustSize();
        try {
            dropTable(c, table);
        } catch (const db::DbError& e) {
            ui::msgBox(e.description());
        }
    }
    // Asks for a repaint, in which paintEvent draws the lines gathered in skipping_.
    update();
}

bool F_InitialSetup::eventFilter(QObject* o, QEvent* e)
{
    if (o == LDeletefiles && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (ui::isEnter(k)) {
            purgeSelected();
            // True keeps the key from the list itself; every other event goes on to the form's own
            // filter.
            return true;
        }
    }
    return ui::Form::eventFilter(o, e);
}

void F_InitialSetup::paintEvent(QPaintEvent* e)
{
    // The form paints first, so that the lines land on top of it.
    ui::Form::paintEvent(e);
    if (skipping_.isEmpty())
        return;
    QPainter p(this);
    p.setPen(Qt::white);
    const int line = fontMetrics().height();
    // drawText takes the baseline, so the first line sits one line height down and not at 0, where
    // it would be cut off. At a height of 15 the lines stand at 15, 30 and 45.
    for (int i = 0; i < skipping_.size(); ++i)
        p.drawText(2, line * (i + 1), skipping_[i]);
}

}  // namespace schema
