/*
 * Shows the admitted patients of one ward or of all, the details and stay history of one patient,
 * and a map of a ward's beds, and opens the other in-patient screens for a selected patient.
 * reload() fills the ward box and goes on to wardChosen(), which fills two parallel lists of
 * numbers and names. A chosen name or a typed number ends in showPatient(), which empties the
 * details and fills them again from one read. The action buttons go by the selection in the number
 * list, not by the details shown. RefreshPending makes the lists reload when one of them next
 * takes the focus.
 */
#include "inpatient/ippstat.h"

#include "billing/pharmacybilling.h"
#include "billing/serbill.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/ui/flexgrid.h"
#include "common/ui/formsetup.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "inpatient/admitted.h"
#include "inpatient/docvisit.h"
#include "inpatient/ipdischarge.h"
#include "inpatient/ippstat_data.h"
#include "inpatient/iptransfer.h"
#include "masters/lookups.h"
#include "registration/patient.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace inpatient {

namespace {

// The code recognises this item by its index 0, not by its text.
const QString AllWards = QStringLiteral("All Wards");

// The stay history grid: headings and widths in twips.
struct GridColumn {
    const char* heading;
    int width;
};
// The order is shared with the cells array in showPatient(), and the count with setCols(6); a new
// column needs all three changed.
constexpr GridColumn GridColumns[] = {{"Bedno", 800},    {"Ward", 2000},      {"Admission", 1000},
                                      {"Time", 1000},     {"Discharge", 1000}, {"Time", 1000}};

// Kept as constants because showBeds() places the frame again with a new height.
constexpr int FrameLeft = 2500, FrameTop = 1000, FrameWidth = 5760;

}  // namespace

IPPStat::IPPStat() : ui::Form(QStringLiteral("IPPStat"))
{
    setWindowTitle(QStringLiteral("IP Patient Status"));
    setTwipsSize(11010, 7860);

    // The left third: the ward and the two parallel patient lists.
    FWard = placed<QComboBox>(120, 600, 2100, 315, QStringLiteral("FWard"));
    FWard->setEditable(false);
    FPatient0 = placed<QListWidget>(120, 1080, 660, 6120, QStringLiteral("FPatient0"));
    // Begins at 780, where the number list ends (120 + 660), so that the two look like one table.
    FPatient1 = placed<QListWidget>(780, 1080, 1440, 6120, QStringLiteral("FPatient1"));
    for (QListWidget* l : {FPatient0, FPatient1}) {
        // Item k of one list stands beside item k of the other.
        l->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        // A horizontal bar in only one list would take height from it, and the two would no longer
        // show the same rows.
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    // The column of buttons beside them, "Beds" at its head.
    // It ends left of the stay history grid, which would otherwise cover it.
    QFont small = font();
    // Caps the size without enlarging it: 9 points become 8, while 7 stay 7.
    small.setPointSizeF(std::min(small.pointSizeF(), 8.0));
    auto button = [&](const QString& name, const QString& caption, int top) {
        // The right edge is 2280 + 1170 = 3450, just short of the grid's left edge at 3480.
        auto* b = placed<QPushButton>(2280, top, 1170, 420, name, caption);
        b->setFont(small);
        return b;
    };
    BBed = button(QStringLiteral("BBed"), QStringLiteral("Beds"), 600);
    BIPTransfer = button(QStringLiteral("BIPTransfer"), QStringLiteral("&Transfer"), 1200);
    BIPService = button(QStringLiteral("BIPService"), QStringLiteral("&Service"), 1680);
    BDoctorVisit = button(QStringLiteral("BDoctorVisit"), QStringLiteral("Doctor &Visit"), 2160);
    BPharmacy = button(QStringLiteral("BPharmacy"), QStringLiteral("&Pharmacy"), 2640);
    BDischarge = button(QStringLiteral("BDischarge"), QStringLiteral("&Discharge"), 3120);
    BWardDet = button(QStringLiteral("BWardDet"), QStringLiteral("&Ward On/Off"), 3720);
    BRefresh = button(QStringLiteral("BRefresh"), QStringLiteral("&Refresh"), 4200);

    // The right: the heading, the patient number and the details.
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("InPatient Details"), 3600, 120, 4200, 420);
    Label1->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 14, true));
    // Captions are numbered in the order of the calls, starting at Label2 because Label1 is the
    // heading. pairCaptions() below relies on these names: City, for instance, is the eleventh
    // caption and so Label12. A caption inserted in between shifts all that follow.
    int labelNo = 2;
    auto caption = [&](const QString& text, int left, int top, int width) {
        return label(QStringLiteral("Label%1").arg(labelNo++), text, left, top + 30, width);
    };
    auto box = [&](const QString& name, int left, int top, int width) {
        return placed<QLineEdit>(left, top, width, 315, name);
    };
    constexpr int L = 3600, B = 4920, R = 7500, RB = 8700;
    caption(QStringLiteral("IP No"), L, 660, 1200);
    SRFICode = box(QStringLiteral("SRFICode"), B, 660, 1500);
    caption(QStringLiteral("RF No."), R, 660, 900);
    FRDICode = box(QStringLiteral("FRDICode"), RB, 660, 1500);
    caption(QStringLiteral("Name"), L, 1080, 1200);
    IName = box(QStringLiteral("IName"), B, 1080, 3600);
    caption(QStringLiteral("Age"), 8880, 1080, 600);
    IAge = box(QStringLiteral("IAge"), 9540, 1080, 660);
    caption(QStringLiteral("Category"), L, 1500, 1200);
    ICategory = box(QStringLiteral("ICategory"), B, 1500, 2520);
    // Made with label() rather than caption(), so it takes no number and Ward after it is still
    // Label7.
    LMotherICode = label(QStringLiteral("LMotherICode"), QStringLiteral("Mother's ID"), R, 1530, 1200);
    IMotherICode = box(QStringLiteral("IMotherICode"), RB, 1500, 1500);
    LMotherICode->hide();  // until a baby is shown
    IMotherICode->hide();
    caption(QStringLiteral("Ward"), L, 1920, 1200);
    IWard = box(QStringLiteral("IWard"), B, 1920, 2520);
    caption(QStringLiteral("Bed"), R, 1920, 900);
    IBedno = box(QStringLiteral("IBedno"), RB, 1920, 1500);
    caption(QStringLiteral("Admitted"), L, 2340, 1200);
    Iadmitted = box(QStringLiteral("Iadmitted"), B, 2340, 2520);
    caption(QStringLiteral("To"), R, 2340, 900);
    IDischarge = box(QStringLiteral("IDischarge"), RB, 2340, 1500);
    caption(QStringLiteral("Address"), L, 2880, 1200);
    IAdd1 = box(QStringLiteral("IAdd1"), B, 2880, 5280);
    IAdd2 = box(QStringLiteral("IAdd2"), B, 3240, 5280);
    caption(QStringLiteral("City"), L, 3660, 1200);
    ICity = box(QStringLiteral("ICity"), B, 3660, 2520);
    caption(QStringLiteral("Pin"), R, 3660, 900);
    IPin = box(QStringLiteral("IPin"), RB, 3660, 1500);
    caption(QStringLiteral("Phone"), L, 4080, 1200);
    IPhone = box(QStringLiteral("IPhone"), B, 4080, 2520);
    caption(QStringLiteral("Ailment"), L, 4620, 1200);
    IAilgnment = box(QStringLiteral("IAilgnment"), B, 4620, 5280);
    caption(QStringLiteral("Department"), L, 5040, 1200);
    IDepartment = box(QStringLiteral("IDepartment"), B, 5040, 5280);
    caption(QStringLiteral("Ref. Doctor"), L, 5460, 1200);
    IDoctor = box(QStringLiteral("IDoctor"), B, 5460, 5280);
    caption(QStringLiteral("Approx. Bill"), L, 6000, 1200);
    IAproxBill = box(QStringLiteral("IAproxBill"), B, 6000, 2520);
    BExit = placed<QPushButton>(9480, 7200, 1200, 420, QStringLiteral("BExit"), QStringLiteral("E&xit"));
    pairCaptions({{"Label2", SRFICode}, {"Label3", FRDICode}, {"Label4", IName}, {"Label5", IAge},
                  {"Label6", ICategory}, {"LMotherICode", IMotherICode}, {"Label7", IWard}, {"Label8", IBedno},
                  {"Label9", Iadmitted}, {"Label10", IDischarge}, {"Label11", IAdd1}, {"Label12", ICity},
                  {"Label13", IPin}, {"Label14", IPhone}, {"Label15", IAilgnment}, {"Label16", IDepartment},
                  {"Label17", IDoctor}, {"Label18", IAproxBill}});

    // The stay history, over the middle and right while it is shown.
    Fgrid = placed<ui::FlexGrid>(3480, 2640, 7215, 2655, QStringLiteral("Fgrid"));
    Fgrid->setCols(6);
    // One heading row and one empty row; showPatient() adds rows as the stays need them.
    Fgrid->setRows(2);
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(1);
    Fgrid->setFont(small);  // a date fits its 1000 twips
    Fgrid->setTextElideMode(Qt::ElideNone);
    Fgrid->hide();

    // The bed map: view only, its buttons have no click.
    BedFrame = placed<QGroupBox>(FrameLeft, FrameTop, FrameWidth, bedFrameHeight(0), QStringLiteral("BedFrame"),
                                 QStringLiteral("Beds"));
    // The frame lies over other controls, which would show through it without a filled background.
    BedFrame->setAutoFillBackground(true);
    for (int i = 0; i < BedButtons; ++i) {
        BA[i] = controlIn<QPushButton>(BedFrame, arrayName(QStringLiteral("BA"), i));
        // Six buttons to a row. Button 8 falls in column 2 of row 1: left 360 + 840 * 2 = 2040,
        // top 360 + 480 = 840.
        ui::setTwipsGeometry(BA[i], 360 + 840 * (i % 6), 360 + 480 * (i / 6), 800, 375);
        // Keeps the Tab key and the mouse from moving the focus to a button that does nothing.
        BA[i]->setFocusPolicy(Qt::NoFocus);
        BA[i]->hide();
    }
    BedClose = controlIn<QPushButton>(BedFrame, QStringLiteral("BedClose"), QStringLiteral("Close"));
    // The close button keeps 350 twips above the frame's lower edge; showBeds() repeats this sum
    // whenever the height changes.
    ui::setTwipsGeometry(BedClose, 4440, bedFrameHeight(0) - 350, 1000, 375);
    BedFrame->hide();

    ui::chainTabOrder({FWard,     FPatient0, FPatient1,  BBed,        BIPTransfer, BIPService,
                       BDoctorVisit, BPharmacy, BDischarge, BWardDet, BRefresh,  SRFICode,
                       FRDICode,  IName,     IAge,       ICategory,   IMotherICode, IWard,
                       IBedno,    Iadmitted, IDischarge, IAdd1,       IAdd2,       ICity,
                       IPin,      IPhone,    IAilgnment, IDepartment, IDoctor,     IAproxBill,
                       BExit});

    // The number box is watched for Enter, the two lists for taking the focus; see eventFilter().
    for (QWidget* w : std::initializer_list<QWidget*>{SRFICode, FPatient0, FPatient1})
        w->installEventFilter(this);
    // activated is sent only when the user picks an item, not by setCurrentIndex(), so reload()
    // has to call wardChosen() itself.
    connect(FWard, &QComboBox::activated, this, [this] { wardChosen(); });
    // A name made current by the user (a press of the mouse, an arrow key)
    // shows that patient; the lists never make a name current by themselves
    // (see wardChosen). A click on the name that was current already moves
    // nothing, so the click itself shows him again (the details may show
    // someone typed into SRFICode meanwhile).
    namesViewport_ = FPatient1->viewport();
    // Mouse presses in an item view go to its viewport, so the filter on FPatient1 alone would not
    // see them.
    namesViewport_->installEventFilter(this);
    connect(FPatient1, &QListWidget::currentRowChanged, this, [this](int row) { nameChosen(row); });
    connect(FPatient1, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        const int row = FPatient1->row(it);
        // Avoids a second read for the same click. With row 1 current, pressing row 3 has already
        // shown that patient through currentRowChanged, and 3 differs from 1. Pressing row 3 again
        // finds 3 equal to 3 and shows him anew.
        if (row == currentAtPress_)
            nameChosen(row);
    });
    connect(Fgrid, &ui::FlexGrid::keyUp, this, [this](int key, Qt::KeyboardModifiers) {
        // Works only while the grid has the focus, which toggleGrid() gives it.
        if (key == Qt::Key_Escape)
            Fgrid->hide();
    });
    connect(BBed, &QPushButton::clicked, this, [this] { showBeds(); });
    connect(BedClose, &QPushButton::clicked, this, [this] { closeBeds(); });
    connect(BWardDet, &QPushButton::clicked, this, [this] { toggleGrid(); });
    connect(BIPTransfer, &QPushButton::clicked, this, [this] { openTransfer(); });
    connect(BIPService, &QPushButton::clicked, this, [this] { openServices(); });
    connect(BDoctorVisit, &QPushButton::clicked, this, [this] { openDoctorVisit(); });
    connect(BPharmacy, &QPushButton::clicked, this, [this] { openPharmacy(); });
    connect(BDischarge, &QPushButton::clicked, this, [this] { openDischarge(); });
    connect(BRefresh, &QPushButton::clicked, this, [this] { reload(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

void IPPStat::onLoad()
{
    centreOnScreen();
    reload();
}

// Serves both the first load and the Refresh button. It returns the ward box to "All Wards", so a
// ward chosen before is lost. The order of the steps matters: the ward names are read by one step
// and used by the next, and the lists are filled only once the ward box has its current item.
void IPPStat::reload()
{
    QStringList wards;
    ui::runLoadSteps({
        [&] { ui::setBackgroundPicture(this, QStringLiteral("all.jpg")); },
        [&] { RefreshPending = false; },
        [&] {
            clearEpisode();
            // clearEpisode() leaves these two boxes out, so they are emptied here.
            IAproxBill->clear();
            IDischarge->clear();
        },
        [&] {
            // Loaded once and shared by all the buttons that carry it.
            const QPixmap pic = ui::picture(QStringLiteral("button.jpg"));
            for (QPushButton* b : {BBed, BExit, BedClose})
                b->setIcon(pic);
            for (QPushButton* b : BA)
                b->setIcon(pic);
        },
        [&] {
            const QSignalBlocker quiet(FWard);
            FWard->clear();
        },
        ui::onR([&](db::Connection& r) {
            wards = masters::inpatientWardNames(r, db::Listed::AsReturned);
        }),
        [&] {
            const QSignalBlocker quiet(FWard);
            // Must be the first item: wardChosen() and showBeds() take any index above 0 for a
            // real ward.
            FWard->addItem(AllWards);
            FWard->addItems(wards);
            FWard->setCurrentIndex(0);
        },
        [&] { wardChosen(); },
        [&] {
            for (int c = 0; c < int(std::size(GridColumns)); ++c)
                Fgrid->setColWidth(c, GridColumns[c].width);
            // Follows the loop above, whose fixed widths would otherwise replace the fitted ones.
            for (const int c : {2, 4})  // the admission and the discharge
                ui::fitDateColumn(Fgrid, c);
            writeGridHeadings();
        },
    });
}

void IPPStat::wardChosen()
{
    // "All Wards" is passed on as an empty ward name, and so is a box with no current item.
    const QString ward = FWard->currentIndex() > 0 ? FWard->currentText() : QString();
    {
        // Clearing a list changes its current row, which would run nameChosen() halfway through.
        // Emptying both before the read means that after a failed read no patients of the former
        // ward are left under the new one.
        const QSignalBlocker quiet0(FPatient0), quiet1(FPatient1);
        FPatient0->clear();
        FPatient1->clear();
    }
    std::vector<ListedPatient> patients;
    if (!ui::runOnR([&](db::Connection& r) {
            patients = admittedPatients(r, ward);
        }))
        return;
    // The blockers above ended with their block, so the signals are held back again while the
    // lists are filled.
    const QSignalBlocker quiet0(FPatient0), quiet1(FPatient1);
    // Both lists get their item in the same pass, so row k is the same patient in each;
    // nameChosen() depends on it.
    for (const ListedPatient& p : patients) {
        FPatient0->addItem(p.number);
        FPatient1->addItem(p.name);
    }
    for (QListWidget* l : {FPatient0, FPatient1}) {
        // Set through the view, "no current item" is the view's own choice:
        // a list that takes the focus by Tab, by the program or through the
        // pending refresh then leaves it so, instead of making its first
        // item current, which would show and select a patient nobody chose.
        l->QAbstractItemView::setCurrentIndex(QModelIndex());
        // With nothing selected, actionPatient() asks for a patient instead of acting on one left
        // over.
        l->clearSelection();
    }
}

void IPPStat::nameChosen(int row)
{
    // The row is -1 when the list has no current item.
    if (row < 0 || row >= FPatient0->count())
        return;
    {
        const QSignalBlocker quiet(FPatient0);
        // Also selects the number, and that selection is what the action buttons read later.
        FPatient0->setCurrentRow(row);
    }
    // Both lists scroll by whole items, so the value counts rows: 5 puts item 5 at the top of each
    // and keeps number and name side by side.
    FPatient0->verticalScrollBar()->setValue(FPatient1->verticalScrollBar()->value());
    showPatient(registration::patientNumberOf(FPatient0->item(row)->text()).value_or(0));
}

// Leaves the lists and their selection as they are; only the details change.
void IPPStat::numberTyped()
{
    // A text that is no patient number looks up patient 0, who has no rows.
    showPatient(registration::patientNumberOf(SRFICode->text()).value_or(0));
}

// Called again after each clearCells() in showPatient(), as well as on loading.
void IPPStat::writeGridHeadings()
{
    for (int c = 0; c < int(std::size(GridColumns)); ++c)
        Fgrid->setTextMatrix(0, c, QString::fromLatin1(GridColumns[c].heading));
}

// Includes the ward and bed, although showPatient() fills those from the stay history and not from
// the episode. The number typed in SRFICode is kept.
void IPPStat::clearEpisode()
{
    for (QLineEdit* b : {ICategory, IName, IAilgnment, IDepartment, IDoctor, Iadmitted, IMotherICode, IAge, FRDICode,
                         IWard, IBedno})
        b->clear();
}

// Kept apart from the episode's boxes because these come from the register row, which may exist
// without an open episode.
void IPPStat::clearAddress()
{
    for (QLineEdit* b : {IAdd1, IAdd2, ICity, IPin, IPhone})
        b->clear();
}

// Everything is read first, in one call, and the screen is changed only afterwards. The stays are
// read only for an open episode, but the register row is looked up in either case, so a patient
// with no open episode can still show his address.
void IPPStat::showPatient(int patient)
{
    std::optional<OpenEpisode> episode;
    std::vector<StayLine> stays;
    std::optional<registration::PatientRow> reg;
    const bool read = ui::runOnR([&](db::Connection& r) {
        episode = openEpisode(r, patient);
        if (episode)
            stays = episodeStays(r, episode->episode);
        reg = registration::currentPatient(r, patient);
    });

    // Whatever is not found for this patient is emptied, so that nothing of
    // the patient shown before stands under the new number; after a failed
    // read (its message shown) nothing of anyone is left on the screen.
    Fgrid->clearCells();
    writeGridHeadings();
    clearEpisode();
    clearAddress();
    if (!read) {
        // The mother's box depends on the patient shown, so it must not stay visible from the one
        // before.
        IMotherICode->hide();
        LMotherICode->hide();
        return;
    }
    if (episode) {
        ICategory->setText(episode->company);
        IName->setText(episode->name);
        IAilgnment->setText(episode->ailment);
        IDepartment->setText(episode->department);
        IDoctor->setText(episode->doctor);
        QString admitted = episode->doa.isValid() ? rt::dateText(episode->doa) : QString();
        if (episode->toa.isValid())
            admitted += QLatin1Char(' ') + episode->toa.toString(QStringLiteral("HH:mm"));
        // Without a valid date the text would begin with the blank put before the time; " 14:05"
        // becomes "14:05".
        Iadmitted->setText(admitted.trimmed());
        IMotherICode->setText(QString::number(episode->motherICode));
        IAge->setText(QString::number(episode->age));
        FRDICode->setText(QString::number(episode->episode));
    }
    // A number above 0 marks a baby's episode. Otherwise the box, which may hold "0", stays
    // hidden.
    const bool mother = episode && episode->motherICode > 0;
    IMotherICode->setVisible(mother);
    LMotherICode->setVisible(mother);

    for (int k = 0; k < int(stays.size()); ++k) {
        // Keeps one empty row below the last stay. Starting from 2 rows, stay 0 makes them 3, stay
        // 1 makes 4 and stay 2 makes 5: the heading, three stays and a blank. Rows are not taken
        // away again, so a patient with fewer stays is shown in a grid that is already long
        // enough, its old cells cleared above.
        if (k >= Fgrid->rows() - 2)
            Fgrid->setRows(Fgrid->rows() + 1);
        const StayLine& s = stays[size_t(k)];
        const QString cells[] = {s.bedNo, s.ward, s.doa, s.toa, s.dod, s.tod};
        for (int c = 0; c < 6; ++c)
            Fgrid->setTextMatrix(k + 1, c, cells[c]);
        // The ward and bed boxes show where the patient lies now. Earlier stays appear only in the
        // grid, and without an 'ADMITTED' stay both boxes remain empty.
        if (s.status == QLatin1String("ADMITTED")) {
            IWard->setText(s.ward);
            IBedno->setText(s.bedNo);
        }
    }

    if (reg) {
        IAdd1->setText(reg->add1);
        IAdd2->setText(reg->add2);
        ICity->setText(reg->city);
        IPin->setText(reg->pin);
        IPhone->setText(reg->phone);
    }
}

void IPPStat::showBeds()
{
    // wardBedMap() works on a single ward name. The test also covers a box with no current item,
    // whose index is -1.
    if (FWard->currentIndex() <= 0) {  // "All Wards"
        ui::msgBox(QStringLiteral("The beds cannot be checked for all the wards at a time"));
        return;
    }
    // A ward with fewer beds than the one shown before would otherwise keep the extra buttons on
    // view.
    for (QPushButton* b : BA) {
        b->setText(QString());
        b->hide();
        b->setEnabled(true);
    }
    std::vector<MapBed> beds;
    if (!ui::runOnR([&](db::Connection& r) {
            beds = wardBedMap(r, FWard->currentText());
        }))
        return;
    // The number of buttons is fixed, so beds beyond BedButtons get none.
    for (int i = 0; i < int(beds.size()) && i < BedButtons; ++i) {
        BA[i]->setText(beds[size_t(i)].bedNo);
        BA[i]->show();
        // A greyed button means a taken bed; that is its only effect, as the buttons have no
        // click.
        BA[i]->setEnabled(!beds[size_t(i)].taken);
    }
    frameTwips_ = bedFrameHeight(int(beds.size()));
    ui::setTwipsGeometry(BedFrame, FrameLeft, FrameTop, FrameWidth, frameTwips_);
    // With a frame 3000 twips high the button's top is at 2650.
    ui::setTwipsGeometry(BedClose, 4440, frameTwips_ - 350, 1000, 375);
    BedFrame->show();
    // Brings the map in front of the stay history, which may be open in the same area.
    BedFrame->raise();
    BedClose->setFocus();
}

void IPPStat::closeBeds()
{
    BedFrame->hide();
}

void IPPStat::toggleGrid()
{
    if (Fgrid->isVisible()) {
        Fgrid->hide();
        return;
    }
    Fgrid->show();
    Fgrid->raise();
    // Without the focus the grid would not receive the Escape key that hides it.
    Fgrid->setFocus();
}

// Returns 0 for "do nothing", which is why the callers can test the number directly in their if.
// The selection is checked before the right, so a user without the right is still asked to select
// a patient first. The caption is used only in the message.
int IPPStat::actionPatient(const QString& right, const QString& caption)
{
    const QList<QListWidgetItem*> chosen = FPatient0->selectedItems();
    if (chosen.isEmpty()) {
        ui::msgBox(QStringLiteral("Select the patient"));
        return 0;
    }
    if (!ui::hasRight(right)) {
        ui::msgBox(QStringLiteral("You have no right to open the ") + caption + QLatin1Char('.'));
        return 0;
    }
    // Taken from the selected list item, never from SRFICode. A text that is no patient number
    // gives 0, and the action ends without a message.
    return registration::patientNumberOf(chosen.first()->text()).value_or(0);
}

void IPPStat::openTransfer()
{
    if (const int p = actionPatient(QStringLiteral("IP Transfer"), QStringLiteral("Patient Transfer")))
        IPTransfer::openForPatient(p);
}

// This screen is fetched from the form registry, and nothing is opened when the registry gives
// none.
void IPPStat::openServices()
{
    if (const int p = actionPatient(QStringLiteral("Service and Lab"), QStringLiteral("Services and Laboratory")))
        if (auto* f = ui::forms().access<billing::SerNlab>(QStringLiteral("SerNlab")))
            f->openForPatient(p);
}

void IPPStat::openDoctorVisit()
{
    if (const int p = actionPatient(QStringLiteral("IP Doctor Visit"), QStringLiteral("Doctor Visit")))
        DocVisit::openForPatient(p);
}

void IPPStat::openPharmacy()
{
    if (const int p = actionPatient(QStringLiteral("Pharmacy Billing"), QStringLiteral("Pharmacy Billing")))
        billing::PharmacyBilling::openForPatient(p);
}

void IPPStat::openDischarge()
{
    if (const int p = actionPatient(QStringLiteral("IP Discharge"), QStringLiteral("In Patient Discharge"))) {
        IPDischarge::openForPatient(p);
        // Set without knowing whether the discharge was carried out; if it was not, the cost is
        // one needless reload. reload() clears the flag.
        RefreshPending = true;  // the lists are stale once the patient is discharged
    }
}

// Watches three things: Enter in the number box, a mouse press in the name list, and the focus
// arriving in either list.
bool IPPStat::eventFilter(QObject* o, QEvent* e)
{
    if (o == SRFICode && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<const QKeyEvent*>(e);
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            numberTyped();
            // The key is used up here and goes no further.
            return true;
        }
    } else if (o == namesViewport_ && e->type() == QEvent::MouseButtonPress) {
        // A filter runs before the widget handles the event, so this is still the row that was
        // current before the press. The itemClicked handler compares against it.
        currentAtPress_ = FPatient1->currentRow();
    } else if ((o == FPatient0 || o == FPatient1) && e->type() == QEvent::FocusIn && RefreshPending) {
        // Both lists are filled anew and the ward box goes back to "All Wards". The event itself
        // is then passed on, so the list takes the focus as usual.
        reload();
    }
    return ui::Form::eventFilter(o, e);
}

}  // namespace inpatient
