#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "masters/tariffs.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace masters {

// The rate master editor behind "Services Master" and "Lab Master": for
// every name, patient category and ward of a tariff, its print name and
// rate. Single-name mode shows one name across every (category, ward) pair;
// all-names mode shows the whole tariff as a matrix, a row per name and a
// rate and a print-name column per pair. The mode is the caption of Label1.
// The review panel raises, lowers or fixes the rates of ticked pairs.
class RateMasterEditor : public ui::Form {
    Q_OBJECT
public:
    // What differs between the two forms.
    struct Twin {
        const char* formName;
        const char* caption;
        tariffs::Tariff tariff;
        const char* singleCaption;  // Label1 in single-name mode
        const char* allCaption;     // Label1 in all-names mode: the mode flag
        const char* oneCaption;     // BOneService
        const char* allButton;      // BAllCommand
        bool pictureSelectAll;      // the two "Select All" buttons get a picture
        const char* right;          // the right that opens the form and lets it save
    };
    explicit RateMasterEditor(const Twin& twin);

    QLabel* Label1;
    QComboBox* FName;
    QLineEdit* FServiceAdd;
    QLabel* lchangeamt;
    QLineEdit* fchangeamt;
    ui::FlexGrid* Fgrid;
    QLabel* Label2;
    QListWidget* FSortOn;
    QLabel* Label3;
    QPushButton* BSelectALLCategory;
    QListWidget* FCategory;
    QPushButton* BSelectAllWard;
    QListWidget* FWard;
    QLabel* Label4;
    QLineEdit* FBy;
    QListWidget* FWhat;
    QLabel* Label5;
    QLabel* Label6;
    QLineEdit* FRound;
    QPushButton* BIncrease;
    QPushButton* BDecrease;
    QPushButton* BFixedAmt;
    QPushButton* BClear;
    QPushButton* BOneService;
    QPushButton* BAllCommand;
    QPushButton* BSave;
    QPushButton* BExit;

    int PairCount = 0;  // pairs laid out as columns by the last matrix build

    bool allNamesMode() const;

    // Single-name mode.
    void loadSingleMode();  // the load; also "Single Service" / "Single Test"
    void lookupName();      // Enter in FName or a name chosen from its list
    void clear();           // "C&lear"

    // All-names mode and the cell editors of both modes.
    void buildMatrix();     // "All Services" / "All Tests"
    void addName();         // Enter in FServiceAdd
    void gridClicked();     // a click on the category heading row
    void editCell(QChar key);
    void changeAmount();    // Enter in fchangeamt

    bool save();            // "&Save": true when something was written

    // Rates review.
    bool isPairSelected(const QString& category, const QString& ward) const;
    void toggleAll(QPushButton* button, QListWidget* list);
    void review(bool increase);
    void fixedAmount();
    void byEntered();       // Enter in FBy

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    using Pair = tariffs::Pair;
    QList<Pair> readPairs(db::Connection& c) const;
    void relabelPairs(db::Connection& c);
    void clearNow();
    bool saveSingle();
    bool saveAll();
    // The rate cells the review changes: (row, column) in either mode.
    QList<QPair<int, int>> reviewCells() const;
    void setReviewed(const QList<QPair<int, int>>& cells, const std::function<std::optional<double>(double)>& f);
    void setFixedAmount();  // every selected rate becomes the amount in FBy

    Twin twin_;
    QList<QFrame*> lines_;
    // What the grid was loaded from, which the save compares with the rows
    // then: the name looked up, or the matrix's names and the rows its cells showed.
    std::optional<tariffs::LoadedName> loadedName_;
    QSet<QString> matrixNames_;
    QHash<tariffs::Key, tariffs::Entry> matrixRows_;
};

class ServiceM : public RateMasterEditor {
    Q_OBJECT
public:
    ServiceM();
};

class LabM1 : public RateMasterEditor {
    Q_OBJECT
public:
    LabM1();
};

}  // namespace masters
