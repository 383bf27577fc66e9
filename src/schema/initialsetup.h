#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "schema/statements.h"

#include <QStringList>

namespace schema {

// "Initial Setup for HIS": creates a new database and brings an older one up
// to the program's schema version, sets the starting receipt and patient
// numbers of a new database, purges superseded rows table by table and can
// drop every table but the report definitions and configuration rows. The
// purge and the drop are open only to a logged-in user who holds the right
// "Initial Setup"; before any login the screen offers Update only.
class F_InitialSetup : public ui::Form {
    Q_OBJECT
public:
    F_InitialSetup();

    QLabel* Label7;
    QLabel* Label1;
    QLineEdit* FReceiptNo;
    QLabel* Label6;
    QLineEdit* FRFCode;
    QLabel* Label4;
    QListWidget* FUpdate;
    QLabel* FVer;
    QLabel* Label10;
    QListWidget* LDeletefiles;
    QLabel* FDel;
    QPushButton* TestTables;
    QPushButton* BAdvanced;
    QPushButton* BExit;
    QLabel* Label3;

    // The "Skipping" lines that the drop of all tables writes on the form.
    const QStringList& skippingLines() const { return skipping_; }

    // The statement list as it stands now: the moment, the user and the two
    // starting numbers typed on the screen, and su's first password when
    // one was asked for.
    std::vector<Statement> buildList(const db::Dialect& dialect, const QString& suPasswordHash = {}) const;

    void runUpdate();  // "&Update"
    void purgeSelected();  // Enter or double click on a table name
    void dropAll();  // "Z A P..."

protected:
    void onLoad() override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool normalise(QLineEdit* box);
    // Asks for su's first password when the run would seed su and no
    // setting gave one. False when the run must not go on.
    bool chooseSuPassword(QString& hash);
    bool maintenanceAllowed() const;

    QStringList skipping_;
    SeedValues seeds_;  // the moment, the user and the passwords of the load
};

}  // namespace schema
