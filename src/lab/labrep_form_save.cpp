// The storage side of the laboratory report form: save and print, the
// recall list, and loading a stored report back for correction.
#include "lab/labrep.h"

#include "common/runtime.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "lab/labrep_data.h"
#include "registration/patient.h"
#include "reports/window/systemreport.h"

#include <QComboBox>
#include <QLineEdit>

namespace lab {

bool LabRep::save()
{
    if (!ui::rightAssigned(QStringLiteral("Lab Report")))
        return false;
    // A number typed without Enter has loaded nothing: say so rather than
    // file the report under another bill or patient than the boxes show.
    if (const std::optional<Refusal> refusal = unloadedNumber()) {
        ui::msgBox(refusal->message);
        refusal->box->setFocus();
        return false;
    }
    // Filed under the patient, bill and episode that were loaded, whatever
    // the number boxes were changed to since.
    const Loaded loaded = loaded_.value_or(Loaded{});
    ReportEntry entry{QString::number(loaded.receiptNo),
                      QString::number(loaded.patient),
                      QString::number(loaded.episode),
                      FName->text(),
                      FAge->text(),
                      FSex->currentIndex() >= 0 ? FSex->currentText() : QString(),
                      FRefDoctor->text(),
                      FLabNo->text(),
                      FModIcode->text(),
                      {}};
    for (int r = 1; r < Fgrid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < ResultColumns; ++c)
            cells << Fgrid->textMatrix(r, c);
        entry.rows.push_back(cells);
    }
    int number = 0;
    // A failure has written nothing: the form stays as it is, to be saved again.
    if (!ui::runHandler([&] { number = saveReport(entry); }))
        return false;
    FModIcode->clear();
    FReceiptNo->setFocus();
    reports::printDocument(QStringLiteral("Lab Report"), rt::reportKeyText(number));
    clear();
    return true;
}

void LabRep::listReports()
{
    ui::runHandler([&] {
        ModifyGrid->setCols(3);
        ModifyGrid->show();
        ModifyGrid->raise();
        ModifyGrid->clearCells();
        ModifyGrid->setTextMatrix(0, 0, QStringLiteral("Date"));
        ModifyGrid->setTextMatrix(0, 1, QStringLiteral("Lab No"));
        ModifyGrid->setTextMatrix(0, 2, QStringLiteral("Icode"));
        ui::fitDateColumn(ModifyGrid, 0);
        const int receiptNo = rt::toInt32(rt::val(FReceiptNo->text()));
        // A "Reg No" that names no patient lists nothing.
        const std::optional<int> patientNo = receiptNo > 0 ? 0 : registration::patientNumberOrNone(FRFCode->text());
        const std::vector<RecallLine> found = patientNo ? lab::listReports(receiptNo, *patientNo) : std::vector<RecallLine>{};
        int k = 0;
        for (const RecallLine& line : found) {
            ++k;
            if (k >= ModifyGrid->rows())
                ModifyGrid->setRows(k + 1);  // the list keeps its rows from one use to the next
            ModifyGrid->setTextMatrix(k, 0, line.date);
            ModifyGrid->setTextMatrix(k, 1, line.labNo);
            ModifyGrid->setTextMatrix(k, 2, line.icode);
        }
        ModifyGrid->setFocus();
        ModifyGrid->setRow(1);
        ModifyGrid->setCol(1);
    });
}

void LabRep::loadSavedReport()
{
    ui::runHandler([&] {
        const int row = ModifyGrid->row();
        if (row < 1)
            return;
        const int n = rt::toInt32(rt::val(ModifyGrid->textMatrix(row, 2)));
        if (n <= 0)
            return;  // an empty line of the list holds no report
        const std::optional<SavedReport> s = loadReport(n);
        if (!s)
            return;  // corrected meanwhile, or gone: the form stays as it is
        // Results typed and not saved give way only when the user says so,
        // as they do to another bill or patient.
        if (!mayDiscardResults()) {
            ModifyGrid->hide();  // the pick is over: the typed results show again
            Fgrid->setFocus();
            return;
        }
        FModIcode->setText(QString::number(n));
        FLabNo->setText(s->labNo);
        FReceiptNo->setText(s->receiptNo);
        FRFCode->setText(s->rfCode);
        FName->setText(s->name);
        FAge->setText(s->age);
        setSex(s->sex);
        if (s->hasHeader) {
            // A correction keeps the episode and the doctor of the report it replaces.
            FRDICode->setText(s->rdiCode);
            FRefDoctor->setText(s->refDoctor);
        }
        loaded_ = Loaded{rt::toInt32(rt::val(s->rfCode)), rt::toInt32(rt::val(s->receiptNo)),
                         rt::toInt32(rt::val(FRDICode->text())), rt::trimBlanks(FRFCode->text()),
                         rt::trimBlanks(FReceiptNo->text())};
        resultsTyped_ = false;
        headGrid();
        int i = 0;
        for (const QStringList& cells : s->rows) {
            ++i;
            if (i >= Fgrid->rows() - 1)
                Fgrid->setRows(i + 2);  // an empty row always follows the last loaded one
            for (int c = 0; c < ResultColumns && c < cells.size(); ++c)
                Fgrid->setTextMatrix(i, c, cells[c]);
            if (ColLabType < cells.size())
                ui::fitColumn(Fgrid, ColLabType, cells[ColLabType]);
        }
        NextResultRow = i + 1;
        ModifyGrid->hide();
        labNumberEnter();
    });
}

}  // namespace lab
