#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "reports/designer/designerframe.h"
#include "reports/engine/footerstate.h"
#include "reports/engine/parameters.h"
#include "reports/engine/runstate.h"
#include "reports/engine/statementspans.h"
#include "reports/store/reportdefinition.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>

namespace reports {

class PrintedReport;
class ReportPreview;

// "Reports - Tarnix++": the report window. A user types the report
// password, picks a department (section) and a report, fills in the
// report's parameters on the panel, views the report and prints it. The
// document forms print through the public entries below, which run a report
// of the section "SYSTEM" with the document's key.
class ReportWriter : public ui::Form, public DesignerHost {
    Q_OBJECT
public:
    static constexpr int Rows = 11;

    ReportWriter();

    // Selection bar.
    QLabel* Label32;
    QLineEdit* UPassword;
    QLabel* Label21;
    QComboBox* Section;
    QLabel* Label22;
    QComboBox* ReportName;
    QPushButton* MBEdit;
    QPushButton* MBView;
    QPushButton* MBExit;
    QFrame* Line5;
    QFrame* Line6;

    // Viewer and diagnostics.
    QTextEdit* RTBReport;
    QListWidget* LSysInfo;
    // Under the viewer while it shows a run: the printed pages in a preview
    // window, and the pages saved as a PDF file.
    QPushButton* RBPreview;
    QPushButton* RBSavePdf;

    // Parameter panel.
    QFrame* FPara;
    std::array<QLabel*, Rows> LA{};
    std::array<QLineEdit*, Rows> TA{};
    std::array<QLineEdit*, Rows> TD{};
    std::array<QComboBox*, Rows> TC{};
    std::array<QPushButton*, Rows> HA{};
    QPushButton* RBPrint;
    QPushButton* BView;
    QPushButton* RBExit;

    // The report designer (src/reports/designer/), shown over the window
    // to the holder of the master password.
    DesignerFrame* Frame1 = nullptr;

    // The password box holds the installation's master password.
    bool masterTyped() const override;

    // The window's one definition and the state of its runs.
    ReportDefinition def;
    RunState runState;
    FooterState footer;
    StatementSpans spans;
    bool CalledBySystem = false;
    // Panel height in twips, as the last build set it.
    int panelHeight = 1300;

    // Moves and handlers.
    void PlaceSelectionBox();
    void layoutForm();             // the resize layout
    void sectionChosen();          // a pick in "Department"
    void reportChosen();           // a pick in "Report "
    void listSaved();              // after a save: the lists as stored, the saved report picked
    void reportPressed();          // "&Report"
    void BuildParameterPanel();
    bool view();                   // "&View": false when nothing ran
    void exitPressed();            // "E&xit"
    void printPressed();           // "&Print"
    void previewPressed();         // "Pr&eview"
    void savePdfPressed();         // "Save as PD&F"
    void editPressed();            // "E&dit Report"
    void passwordKey(int key);     // a key pressed in the password box
    void enterInValue(int row);    // Enter in TA(row)
    void lookupChanged(int row);   // a change or pick in TC(row)

    // The public entries: `keys` go into the first rows, whose rows are
    // hidden, and the report runs (with no keys the panel waits for the
    // user). Returns "Complete" after a run, an empty text when nothing ran.
    QString systemReport(const QString& name, const QStringList& keys, bool run);

    // Whether the designer frame is showing (a public call then uses a
    // window of its own).
    // The window over the whole free area, as the designer opens it.
    void fullScreen();
    // The room above the selection bar, where the designer frame opens.
    QRect designerRoom() const;
    bool designerShown() const;

    // The report of the last run as it prints, built on first use; the
    // preview, the PDF file and the print dialog all print this one.
    std::shared_ptr<const PrintedReport> printedReport();
    // The preview window while it is open.
    ReportPreview* preview() const;

protected:
    void onLoad() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The text last refused as the master password: the designer's keys
    // ask again at every press, and one wrong text is one failed attempt,
    // not one per key.
    mutable QString refusedMaster_;
    // What the designer asks of the window.
    void showParameterPanel() override;
    void trialRun() override;
    void showOutputFile() override;
    void definitionSaved() override;
    void pageFormatOpen(bool open) override;

    void buildSelectionBar();
    void buildPanel();
    void setBarVisible(bool on);
    void setWindowTwips(int left, int top, int width, int height);
    void setSizeTwips(int width, int height);
    // The window's size in twips as last set (pixels lose the odd twips).
    int heightTwips() const;
    int widthTwips() const;
    void showRun();
    void setViewerButtons(bool shown);
    QWidget* askingWindow();
    void sysInfo(const QString& line);
    bool chooseExactly(QComboBox* box, const QString& text);

    QSet<int> keyRows_;
    int twipsW_ = 0, twipsH_ = 0;
    bool systemLoad_ = false;  // a public entry is loading: its load needs no password
    FrameDrag panelDrag_;
    std::shared_ptr<const PrintedReport> printed_;
    QPointer<ReportPreview> preview_;
    // The page-format frame put the selection bar (and "E&dit Report" as
    // it stood) away; its closing brings them back.
    bool formatHidBar_ = false;
    bool editShownBeforeFormat_ = false;
};

// The four public entries of the report window.
QString SystemRep(const QString& name);
QString SystemReport2(const QString& name, const QString& key1, const QString& key2);
QString SystemReport3(const QString& name, const QString& key1, const QString& key2, const QString& key3);

}  // namespace reports
