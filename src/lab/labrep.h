#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <optional>

namespace lab {

// "Lab Reports": the results of a patient's laboratory tests. The tests
// come from a services and laboratory bill (its receipt number) or, for a
// patient without a bill, from charges picked one at a time; each charge
// becomes its component tests, one grid row each, whose results and
// observations the laboratory types. Save stores and prints the report
// under a new number; Modify recalls a stored report for correction, and
// saving the correction retires it.
class LabRep : public ui::Form {
    Q_OBJECT
public:
    LabRep();

    QLineEdit* FReceiptNo;
    QLineEdit* FLabNo;
    QLineEdit* FRFCode;
    QPushButton* BSearch;
    QLineEdit* FRDICode;
    QLineEdit* FRefDoctor;
    QLineEdit* FAge;
    QLineEdit* FName;
    QComboBox* FSex;
    QListWidget* DTestNames;
    QPushButton* BAddNew;
    ui::FlexGrid* Fgrid;
    ui::FlexGrid* ModifyGrid;
    QLineEdit* FModIcode;
    QPushButton* BRemoveRow;
    QPushButton* BClear;
    QPushButton* BModify;
    QPushButton* BSave;
    QPushButton* BExit;

    // The grid row at which the next component test is placed.
    int NextResultRow = 1;

    void billPath();          // Enter in FReceiptNo
    void walkInPatient();     // Enter in FRFCode
    void labNumberEnter();    // Enter in FLabNo
    void patientSearch();     // "<P"
    void openLabGroup();      // "<A"
    void addCharge(bool enter);  // Enter (true), Space or a double-click in the charge list
    void editCell(QChar key);    // a key in the result grid
    void removeRow();         // "Remove Row"
    void clear();             // "C&lear"
    bool save();              // "&Save": true when the report was stored
    void listReports();       // "&Modify"
    void loadSavedReport();   // a click or Enter in the recall list; asks before typed results go

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void placeTests(const QString& charge);
    // Whether the report on the form may make way for another: yes when no
    // result was typed since it was loaded, else as the user answers.
    bool mayDiscardResults();
    // Whether the report on the form is a stored one open for correction.
    bool correcting() const;
    // The refusal of a save whose number box holds what no Enter loaded:
    // the message and the box; nothing when both show what the report is
    // filed under.
    struct Refusal {
        QString message;
        QLineEdit* box = nullptr;
    };
    std::optional<Refusal> unloadedNumber() const;
    void headGrid();
    void setSex(const QString& sex);
    void clearKeeping(QLineEdit* box);
    void layoutControls();

    // Whom and what the report is written for, as the last load took them:
    // a bill (its patient, receipt and episode), a walk-in number or a
    // recalled report; nothing after Clear. A report never mixes two
    // patients, nor two outside patients' bills (all of them patient 0).
    // Save files it under these, and refuses while a number box holds
    // other text than the load left in it (trimmed): a number typed
    // without Enter.
    struct Loaded {
        int patient = 0;
        int receiptNo = 0;
        int episode = 0;
        QString patientText;  // FRFCode as the load left it
        QString receiptText;  // FReceiptNo likewise; empty when no bill was loaded
    };
    std::optional<Loaded> loaded_;
    // A result or observation was typed since the report was loaded.
    bool resultsTyped_ = false;
};

}  // namespace lab
