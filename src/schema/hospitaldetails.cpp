#include "schema/hospitaldetails.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "schema/maintenance.h"
#include "schema/tables.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace schema {

HospitalDetails::HospitalDetails() : ui::Form(QStringLiteral("HospitalDetails"))
{
    setWindowTitle(QStringLiteral("Hospital Details"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setTwipsSize(7090, 6000);
    setFixedSize(size());

    auto row = [&](const QString& labelName, const QString& caption, const QString& boxName, int top) {
        QLabel* l = control<QLabel>(labelName, caption);
        ui::setTwipsGeometry(l, 480, top + 60, 1400, 300);
        QLineEdit* box = control<QLineEdit>(boxName);
        ui::setTwipsGeometry(box, 1920, top, 4560, 375);
        // The boxes hold what their columns can store.
        box->setMaxLength(40);
        return box;
    };
    FName = row(QStringLiteral("Label1"), QStringLiteral("Hospital Name"), QStringLiteral("FName"), 600);
    Fadd1 = row(QStringLiteral("Label2"), QStringLiteral("Address"), QStringLiteral("Fadd1"), 1200);
    Fadd2 = placed<QLineEdit>(1920, 1680, 4560, 375, QStringLiteral("Fadd2"));
    Fadd2->setMaxLength(40);
    FEmail = row(QStringLiteral("Label3"), QStringLiteral("Email"), QStringLiteral("FEmail"), 2280);
    FVer = placed<QLabel>(480, 3000, 4000, 300, QStringLiteral("FVer"), QStringLiteral("Version Updated Till : 0"));
    BInitialise = placed<QPushButton>(480, 4800, 2100, 450, QStringLiteral("BInitialise"), QStringLiteral("Initialise Database"));
    BOK = placed<QPushButton>(3000, 4800, 1500, 450, QStringLiteral("BOK"), QStringLiteral("Apply"));
    BClose = placed<QPushButton>(4800, 4800, 1500, 450, QStringLiteral("BClose"), QStringLiteral("Close"));
    pairCaptions({{"Label1", FName}, {"Label2", Fadd1}, {"Label3", FEmail}});

    connect(BOK, &QPushButton::clicked, this, [this] { apply(); });
    connect(BInitialise, &QPushButton::clicked, this, [] {
        // Like every button that opens a screen, it checks the user's right at the click.
        if (!Session::hasRight(QStringLiteral("Initial Setup"))) {
            ui::msgBox(QStringLiteral("You have no right to open the Initial Setup."));
            return;
        }
        ui::forms().show(QStringLiteral("F_InitialSetup"));
    });
    connect(BClose, &QPushButton::clicked, this, [this] { close(); });
}

void HospitalDetails::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            setTwipsSize(7090, 6000);
            ui::setBackgroundPicture(this, QStringLiteral("all.jpg"));
            for (QPushButton* b : {BInitialise, BOK, BClose})
                b->setIcon(ui::picture(QStringLiteral("Lbutton.jpg")));
        },
        [&] {
            db::OpenScope r(db::D().R());
            db::Recordset rs = r->execute(QStringLiteral("select Name, Add1, Add2, Email from HospitalM where Active = 'T'"));
            if (rs.rowCount()) {
                FName->setText(rs.textOr(0));
                Fadd1->setText(rs.textOr(1));
                Fadd2->setText(rs.textOr(2));
                FEmail->setText(rs.textOr(3));
            }
            if (!tableExists(*r, QStringLiteral("HospitalM")))
                return;
            db::Recordset v = r->execute(QStringLiteral("select security from hospitalm where name = 'Zem Security Setup'"));
            if (v.rowCount())
                FVer->setText(QStringLiteral("Version Updated Till :") + rt::plainNumber(rt::val(v.textOr(0))));
        },
    });
}

bool HospitalDetails::apply()
{
    if (!ui::rightAssigned(QStringLiteral("Hospital Details")))
        return false;
    if (ui::msgBox(QStringLiteral("Should Apply only if Database has been Connected and Initialised"), ui::Buttons::OkCancel) !=
        ui::Answer::Ok)
        return false;
    const bool saved = ui::runHandler([&] {
        db::RowReplacement rep;
        rep.table = &schema::table(QStringLiteral("HospitalM"));
        rep.variant = db::Replace::MarkPInsertKeepP;
        rep.rows = {{QStringLiteral("T"), FName->text(), Fadd1->text(), Fadd2->text(), QStringLiteral("Phone"), FEmail->text(),
                     QStringLiteral("ReportName"), QStringLiteral("Reportadd1"), QStringLiteral("Reportadd2"),
                     rt::timeText(Clock::time()), Clock::today(), QStringLiteral("1"), 11}};
        db::OpenScope r(db::D().R());
        db::SaveTransaction tx(*r);
        db::replaceRows(*r, rep);
        tx.commit();
    });
    if (saved)
        close();
    return saved;
}

}  // namespace schema
