#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <QString>

namespace billing {

struct ServiceBill;
struct ServiceTotals;

// The services and laboratory bill. One design carried by two forms:
// "SerNlab" ("Services and Laboratory"), the full form with the quick
// tariff add, the floating line doctor and the registration buttons, and
// "SerBill" ("Service Billing"), its reduced twin. The bill is priced from
// the tariff of the patient's category and ward; Save posts it under the
// receipt series and prints it.
class SerNlab : public ui::Form {
    Q_OBJECT
public:
    enum class Variant { Full, Reduced };
    explicit SerNlab(Variant v = Variant::Full);

    bool isFull() const { return variant_ == Variant::Full; }

    // Header.
    QLineEdit* FRFCode;
    QPushButton* BSearch;
    QCheckBox* FOUT;
    QLabel* Label1;
    QLineEdit* FName;
    QLineEdit* FAge;
    QComboBox* FSex;
    QComboBox* FDoctor;
    QComboBox* FCompany;
    QComboBox* FWard;
    QLineEdit* FRDICode;  // hidden: the open admission's episode
    QLabel* Label9;
    QCheckBox* FCredit;
    QLabel* Label21;
    QPushButton* BClear;
    QPushButton* BExit;
    QPushButton* BOPRegistation = nullptr;  // full form only
    QPushButton* BRegisterNew = nullptr;    // full form only

    // Lines and totals.
    QListWidget* LService;
    QListWidget* LLab;
    ui::FlexGrid* Fgrid;
    QPushButton* BRemove;
    QComboBox* ToDoctor;
    QLineEdit* FTotal;
    QLineEdit* FConcess;
    QLineEdit* FAuthorised;
    QLineEdit* FNetAmt;
    QLineEdit* FLabTotal;
    QLineEdit* FServiceTotal;
    QPushButton* BSave;

    // Quick tariff add (full form only).
    QPushButton* BNewService = nullptr;
    QPushButton* BAddLab = nullptr;
    QFrame* FNEW = nullptr;
    QLabel* LType = nullptr;
    QLineEdit* FAddName = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* FAddAmount = nullptr;
    QPushButton* BAddSave = nullptr;
    QPushButton* BAddClose = nullptr;

    int nextLineRow() const { return nextLineRow_; }

    // The status board's opening in credit mode for one patient.
    void openForPatient(int patientNumber);

    void lookup();                 // Enter in FRFCode
    void outsideToggled();         // FOUT's tick changed
    void searchPatient();          // "<P"
    void clear();                  // "C&lear"
    void loadTariffLists();        // Enter in FWard, or a ward picked from its list
    void addLine(QListWidget* list);
    void gridKey(QChar key);       // a key typed in the grid
    void removeLine();             // BRemove
    void recalcServiceTotals();
    void concessionEdited();       // any change of FConcess: typed, pasted or written
    bool save();                   // "&Save": true when the bill was saved
    void openRegistration();       // "Register New"
    void openOPVisit();            // "OP Registration"
    void openQuickAdd(bool lab);   // "<A"
    void quickAddSave();
    void quickAddClose();
    void floatDoctor();            // the line doctor over the current line
    void doctorChosen(bool done);  // a doctor picked in ToDoctor

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildHeader();
    void buildLines();
    void buildQuickAdd();
    void resetServiceGrid();
    bool isLineRow(int row) const { return row > 0 && row < nextLineRow_; }
    bool readBill(ServiceBill& bill);
    bool wardAndCategoryGiven();  // says which is blank
    ServiceTotals gridTotals() const;  // the figures of the lines on the grid
    // The totals group as the save would post it now: the lines' figures and
    // the net amount after the concession shown (no net amount while the
    // concession is no amount). Run on every change of the group's boxes,
    // so that no box shows a figure the save would not post.
    void showFigures();
    // A cell of a line written by anything but the quantity keys: its amount
    // and the totals follow it.
    void lineCellChanged(int row, int col);
    void showLineAmount(int row);
    QString rightName() const;

    Variant variant_;
    int nextLineRow_ = 1;
    QString lastTariffList_;
    bool filling_ = false;
    bool figuring_ = false;  // the form itself is writing the totals group or a line's amount
    // The patient that the last lookup found, the number text it was found
    // by, his name and the admission (stay and episode) it loaded: the save
    // bills these and no other.
    int loadedPatient_ = 0;
    QString loadedText_;
    QString loadedName_;
    int loadedEpisode_ = 0;
    int loadedStay_ = 0;
    void forgetLoaded();
};

}  // namespace billing
