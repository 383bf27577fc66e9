#include "registration/psearch.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/ui/busy.h"
#include "common/ui/flexgrid.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/msgbox.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "registration/psearch_data.h"
#include "registration/searchcallers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>


namespace registration {

namespace {

constexpr int GridCols = 9;
constexpr int DataRows = 12;
const char* const Headings[GridCols] = {"Sl.", "ID", "Name", "Age", "Address", "City", "Company", "Admission", "Phone"};
const int Widths[GridCols - 1] = {500, 900, 2500, 800, 3000, 1300, 1500, 1200};
constexpr int AddressCol = 4;

bool isTypedKey(const QKeyEvent* k)
{
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Backspace)
        return true;
    const QString t = k->text();
    return !t.isEmpty() && t[0].isPrint();
}

using ui::isEnter;

// The grid's rows of a search: the line number (with a star for an
// in-patient) and the patient's texts, made as the grid reads them.
class ListedRows : public ui::RowTexts {
public:
    explicit ListedRows(PatientList patients) : patients_(std::move(patients)) {}
    int rows() const override { return patients_.size(); }
    QString text(int row, int col) const override
    {
        if (col == 0)
            return QString::number(row + 1) + (patients_.admitted(row) ? QStringLiteral("*") : QString());
        return col < GridCols ? patients_.text(row, PatientText(col - 1)) : QString();
    }

private:
    PatientList patients_;
};

}  // namespace

PSearch::PSearch() : ui::Form(QStringLiteral("PSearch"))
{
    setWindowTitle(QStringLiteral("Patient Search "));
    setTwipsSize(13200, 7200);

    CVisit = placed<QCheckBox>(120, 180, 480, 285, QStringLiteral("CVisit"), QStringLiteral("&R"));
    label(QStringLiteral("Label1"), QStringLiteral("Regno From "), 660, 200, 1000);
    FromReg = placed<QLineEdit>(1680, 150, 1100, 315, QStringLiteral("FromReg"));
    label(QStringLiteral("Label2"), QStringLiteral("To"), 2880, 200, 300);
    ToReg = placed<QLineEdit>(3240, 150, 1100, 315, QStringLiteral("ToReg"));
    CName = placed<QCheckBox>(4560, 180, 480, 285, QStringLiteral("CName"), QStringLiteral("&N"));
    label(QStringLiteral("Label3"), QStringLiteral("Name Like"), 5100, 200, 900);
    FName = placed<QLineEdit>(6060, 150, 3000, 315, QStringLiteral("FName"));
    CPhone = placed<QCheckBox>(120, 600, 300, 285, QStringLiteral("CPhone"));
    label(QStringLiteral("Label4"), QStringLiteral("Phone Like"), 480, 620, 1000);
    FPhone = placed<QLineEdit>(1680, 570, 2660, 315, QStringLiteral("FPhone"));
    CAddress = placed<QCheckBox>(4560, 600, 300, 285, QStringLiteral("CAddress"));
    label(QStringLiteral("Label5"), QStringLiteral("Address Like"), 4920, 620, 1100);
    FAddress = placed<QLineEdit>(6060, 570, 3000, 315, QStringLiteral("FAddress"));
    CCompany = placed<QCheckBox>(9240, 180, 300, 285, QStringLiteral("CCompany"));
    label(QStringLiteral("Label6"), QStringLiteral("Company"), 9600, 200, 800);
    FCompany = placed<QLineEdit>(10440, 150, 2520, 315, QStringLiteral("FCompany"));
    label(QStringLiteral("Label7"), QStringLiteral("By"), 9600, 620, 300);
    FOrderBy = placed<QComboBox>(10000, 570, 1500, 315, QStringLiteral("FOrderBy"));
    BSearch = placed<QPushButton>(11640, 540, 1320, 375, QStringLiteral("BSearch"), QStringLiteral("S&earch"));

    LDetails = placed<ui::FlexGrid>(120, 1080, 12840, 5040, QStringLiteral("LDetails"));
    LDetails->setCols(GridCols);
    LDetails->setRows(15);
    LDetails->setFixedRows(1);
    LDetails->setFixedCols(1);
    label(QStringLiteral("Label8"), QStringLiteral("Note * indicates In Patients "), 120, 6240, 4000);
    OK = placed<QPushButton>(11640, 6240, 1320, 375, QStringLiteral("OK"), QStringLiteral("&OK"));
    FRFCode = control<QLineEdit>(QStringLiteral("FRFCode"));
    FRFCode->hide();
    CallingProgram = control<QLineEdit>(QStringLiteral("CallingProgram"));
    pairCaptions({{"Label1", FromReg}, {"Label2", ToReg}, {"Label3", FName}, {"Label4", FPhone}, {"Label5", FAddress},
                  {"Label6", FCompany}, {"Label7", FOrderBy}});
    CallingProgram->hide();
    CVisit->setChecked(true);

    for (QLineEdit* box : {FromReg, ToReg, FName, FPhone, FAddress, FCompany})
        box->installEventFilter(this);
    for (QCheckBox* box : {CVisit, CName, CPhone, CAddress, CCompany})
        connect(box, &QCheckBox::clicked, this, [this, box] { checkClicked(box); });
    connect(BSearch, &QPushButton::clicked, this, [this] { searchPatients(); });
    connect(OK, &QPushButton::clicked, this, [this] { ok(); });
    connect(LDetails, &ui::FlexGrid::gridClick, this, [this] { pick(); });
    connect(LDetails, &ui::FlexGrid::keyPress, this, [this](QChar) { pick(); });
    connect(LDetails, &ui::FlexGrid::gridDblClick, this, [this] { ok(); });
}

void PSearch::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BSearch, OK});
        },
        ui::onR([&](db::Connection& r) {
            ToReg->setText(highestPatientNumber(r));
        }),
        [&] {
            // The default range: the 201 highest patient numbers.
            FromReg->setText(QStringLiteral("0"));
            const double highest = rt::val(ToReg->text());
            if (highest > 200)
                FromReg->setText(rt::plainNumber(highest - 200));
        },
        [&] {
            for (int c = 0; c < GridCols - 1; ++c)
                LDetails->setColWidth(c, Widths[c]);
        },
        [&] {
            FOrderBy->clear();
            FOrderBy->addItems(orderChoices());
            FOrderBy->setCurrentIndex(0);
        },
    });
}

bool PSearch::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<const QKeyEvent*>(e);
        QCheckBox* box = nullptr;
        if (o == FromReg || o == ToReg)
            box = CVisit;
        else if (o == FName)
            box = CName;
        else if (o == FPhone)
            box = CPhone;
        else if (o == FAddress)
            box = CAddress;
        else if (o == FCompany)
            box = CCompany;
        if (box && isTypedKey(k)) {
            // Typing into a filter box turns its filter on, as a click on
            // the unticked box would.
            if (!box->isChecked()) {
                box->setChecked(true);
                checkClicked(box);
            }
            if (isEnter(k)) {
                BSearch->click();
                return true;
            }
        }
    }
    return ui::Form::eventFilter(o, e);
}

void PSearch::checkClicked(QCheckBox* box)
{
    if (box == CVisit) {
        FromReg->setFocus();  // ticked or not; the bounds stay
        return;
    }
    QLineEdit* text = box == CName ? FName : box == CPhone ? FPhone : box == CAddress ? FAddress : FCompany;
    if (box->isChecked())
        text->setFocus();
    else
        text->clear();
}

PatientFilter PSearch::filter() const
{
    PatientFilter f;
    f.byRange = CVisit->isChecked();
    f.fromText = FromReg->text();
    f.toText = ToReg->text();
    f.byName = CName->isChecked();
    f.name = FName->text();
    f.byPhone = CPhone->isChecked();
    f.phone = FPhone->text();
    f.byAddress = CAddress->isChecked();
    f.address = FAddress->text();
    f.byCompany = CCompany->isChecked();
    f.company = FCompany->text();
    f.orderBy = FOrderBy->currentText();
    return f;
}

void PSearch::prepareGrid()
{
    // The rows of a longer list go first: clearing them one cell at a time
    // would cost as much as filling them.
    LDetails->setRows(DataRows + 1);
    LDetails->clearCells();
    for (int c = 0; c < GridCols; ++c)
        LDetails->setTextMatrix(0, c, QString::fromLatin1(Headings[c]));
}

void PSearch::searchPatients()
{
    // Runs with its errors ignored: a failing query leaves the headings and no result.
    prepareGrid();
    PatientSearchResult result;
    const PatientFilter wanted = filter();
    const QDate today = Clock::today();
    bool cancelled = false;
    ui::runLoadSteps({ui::onR([&](db::Connection& r) {
        // The statement runs where the user can stop it.
        ui::Busy busy(this, QStringLiteral("Searching..."));
        try {
            result = busy.call([&] { return registration::searchPatients(r, wanted, today); });
        } catch (...) {
            cancelled = busy.cancelled();
            throw;
        }
    })});
    if (cancelled) {
        ui::msgBox(QStringLiteral("The search was cancelled."));
        return;
    }
    showResult(std::move(result));
}

void PSearch::showResult(PatientSearchResult result)
{
    // The patients go to the grid as they were fetched, with no cell object
    // each, their texts made as the grid shows them: a list of 32,767
    // patients fills at once.
    const int listed = result.patients.size();
    LDetails->showRows(1, std::make_shared<ListedRows>(std::move(result.patients)));
    // The line numbers of a long list, with the star of an in-patient, are
    // wider than the column was drawn for: it widens to show them whole, and
    // the address column, the widest, gives up as much, so that the list
    // still fits across the grid.
    LDetails->setColWidth(0, Widths[0]);
    ui::fitColumn(LDetails, 0, QString::number(listed) + QLatin1Char('*'));
    LDetails->setColWidth(AddressCol, Widths[AddressCol] - (LDetails->colWidth(0) - Widths[0]));
    if (LDetails->rows() < DataRows + 1)
        LDetails->setRows(DataRows + 1);
    if (result.cut)
        ui::msgBox(QStringLiteral("More than %1 patients match: only the first %1 are listed. "
                                  "Narrow the search to see the others.")
                       .arg(MaxListed));
}

void PSearch::pick()
{
    // The patient of the row the user stands on; none before a row is
    // chosen (a click on the headings chooses none).
    const int row = LDetails->currentRow();
    FRFCode->setText(row >= LDetails->fixedRows() ? LDetails->textMatrix(row, 1) : QString());
}

void PSearch::ok()
{
    if (!CallingProgram->text().isEmpty())
        deliverPatientNumber(CallingProgram->text(), FRFCode->text());
    close();
}

}  // namespace registration
