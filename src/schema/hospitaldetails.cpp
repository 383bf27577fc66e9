/*
 * Shows the hospital's name, address and email with the database version, and saves changes to
 * them. Loading fills the boxes over connection R and keeps what was read in shown_; apply() hands
 * the boxes' texts and shown_ together to saveHospitalIdentity. onLoad therefore has to run before
 * apply() for the save to know what the user started from.
 */
#include "schema/hospitaldetails.h"

#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "schema/hospitaldetails_data.h"
#include "schema/maintenance.h"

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

    // Builds a caption and its box on one line and returns the box. The caption ends at 480 + 1400
    // = 1880, just left of the box at 1920.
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
    // The second address line has no caption, so it is placed without the helper and needs its own
    // length limit.
    Fadd2 = placed<QLineEdit>(1920, 1680, 4560, 375, QStringLiteral("Fadd2"));
    Fadd2->setMaxLength(40);
    FEmail = row(QStringLiteral("Label3"), QStringLiteral("Email"), QStringLiteral("FEmail"), 2280);
    // This text stays when the load finds no HospitalM table or no stored version.
    FVer = placed<QLabel>(480, 3000, 4000, 300, QStringLiteral("FVer"), QStringLiteral("Version Updated Till : 0"));
    BInitialise = placed<QPushButton>(480, 4800, 2100, 450, QStringLiteral("BInitialise"), QStringLiteral("Initialise Database"));
    BOK = placed<QPushButton>(3000, 4800, 1500, 450, QStringLiteral("BOK"), QStringLiteral("Apply"));
    BClose = placed<QPushButton>(4800, 4800, 1500, 450, QStringLiteral("BClose"), QStringLiteral("Close"));
    pairCaptions({{"Label1", FName}, {"Label2", Fadd1}, {"Label3", FEmail}});

    connect(BOK, &QPushButton::clicked, this, [this] { apply(); });
    connect(BInitialise, &QPushButton::clicked, this, [] {
        // Like every button that opens a screen, it checks the user's right at the click.
        if (!ui::hasRight(QStringLiteral("Initial Setup"))) {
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
        ui::onR([&](db::Connection& r) {
            // Kept beyond the load because apply() passes it on with the new texts. When no
            // identity is stored it is empty, and the boxes are left as they are.
            shown_ = hospitalIdentity(r);
            if (const std::optional<HospitalIdentity>& h = shown_) {
                FName->setText(h->name);
                Fadd1->setText(h->add1);
                Fadd2->setText(h->add2);
                FEmail->setText(h->email);
            }
            // On a database without this table the version is not asked for, and the load ends
            // here with the label unchanged.
            if (!tableExists(r, QStringLiteral("HospitalM")))
                return;
            if (const std::optional<QString> v = storedVersionText(r))
                FVer->setText(QStringLiteral("Version Updated Till :") + rt::plainNumber(rt::val(*v)));
        }),
    });
}

// Returns true only after a successful save. A missing right, an answer other than OK and a failed
// save all give false and leave the window open.
bool HospitalDetails::apply()
{
    if (!ui::rightAssigned(QStringLiteral("Hospital Details")))
        return false;
    if (ui::msgBox(QStringLiteral("Should Apply only if Database has been Connected and Initialised"), ui::Buttons::OkCancel) !=
        ui::Answer::Ok)
        return false;
    const bool saved = ui::runOnR([&](db::Connection& r) {
        // The order of the texts must match the members of HospitalIdentity: name, two address
        // lines, email.
        saveHospitalIdentity(r, {FName->text(), Fadd1->text(), Fadd2->text(), FEmail->text()}, shown_);
    });
    // After a failed save the window stays, so the typed texts are still there for another try.
    if (saved)
        close();
    return saved;
}

}  // namespace schema
