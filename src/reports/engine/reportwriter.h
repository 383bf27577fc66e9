#pragma once

#include "common/ui/form.h"
#include "reports/engine/footerstate.h"
#include "reports/engine/parameters.h"
#include "reports/engine/runstate.h"
#include "reports/engine/statementspans.h"
#include "reports/store/reportdefinition.h"

#include <QPoint>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTextEdit;

namespace reports {

// "Reports - Tarnix++": the report window. A user types the report
// password, picks a department (section) and a report, fills in the
// report's parameters on the panel, views the report and prints it. The
// document forms print through the public entries below, which run a report
// of the section "SYSTEM" with the document's key.
class ReportWriter : public ui::Form {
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

    // The designer (src/reports/designer/): the frame, its query workbench,
    // column and parameter lists (designerframe.cpp and its neighbours).
    QGroupBox* Frame1;
    QLineEdit* FConfigName;
    QLineEdit* FITems;
    QScrollBar* HS1;
    QListWidget* TDrive1;
    QListWidget* TDir1;
    QListWidget* TFileName;
    QPushButton* BLoadRepot;
    QPushButton* CRF;
    QPushButton* BClearInfo;
    QPushButton* Bsysinfo;
    QLabel* LabelQuery;
    QTextEdit* Q1;
    QTextEdit* Q2;
    QPushButton* BHeader;
    QPushButton* BBody;
    QPushButton* BFooter;
    // Column lists, their headings and editors.
    QListWidget* f1;
    QListWidget* f2;
    QListWidget* LWidth;
    QListWidget* LSpace;
    QListWidget* LTotal;
    QListWidget* LGroup;
    QListWidget* LFormat;
    QLineEdit* Twidth;
    QLineEdit* TSpace;
    QLineEdit* TotalFormat;
    QCheckBox* SLNo;
    // Parameter lists and the lookup query's editor.
    QListWidget* Lpara;
    QListWidget* LparaFmt;
    QListWidget* LparaState;
    QListWidget* LparaDisp;
    QLineEdit* Tpara;
    // What Tpara lets a user type; a longer stored query is shown whole.
    static constexpr int LookupTypingLimit = 250;
    // Identity of the definition.
    QLineEdit* FSection;
    QLineEdit* FreportName;
    QLineEdit* Pwd;
    QLineEdit* SuPwd;
    QLineEdit* TDB;
    QLabel* LabelDB;
    // Bottom row.
    QPushButton* Check;
    QPushButton* OK;
    QPushButton* BExec;
    QPushButton* BRFormat;
    QPushButton* BSave;
    QPushButton* FBClose;
    // Conditions appended to Q2 from the field list since the last check or load.
    qint16 ConditionCount = 0;
    // The folder the import picker shows.
    QString importFolder;

    // The designer's handlers (designerframe.cpp, workbench.cpp,
    // columnlists.cpp, parameterlists.cpp).
    bool masterTyped() const;       // UPassword holds the master password
    bool rightStillHeld();          // masterTyped(), else the refusal shown
    void definitionLoaded();        // after a load: nothing selected, conditions from 0
    void checkQuery();              // "Ch&eck"
    void browseRow(int value);      // HS1 moved
    void executePressed();          // "E&xecute"
    void viewReportPressed();       // "Vie&w report"
    void addCondition();            // f1: double-click or Space
    void addColumn();               // f1: Enter or right button
    void enlargeArea(QPushButton* which);  // "H", "B", "F"
    void loadReportPressed();       // "Load Report"
    void sysInfoPressed();          // "Sys Info"
    void clearInfoPressed();        // "Clear Info"
    void formatPressed();           // "Form&at report"
    void cancelPressed();           // "&Cancel"
    void savePressed();             // "&Save report"
    void exportPressed();           // "Create Report"
    void showFolder(const QString& folder);  // the picker's folder and file lists
    void importChosen();            // Enter or double-click in TFileName
    void frameDoubleClicked();
    void columnSelected(QListWidget* source);
    void widthScrolled();
    void editorChanged(QLineEdit* editor);
    void enterInColumnList(QListWidget* list);
    void enterInEditor(QLineEdit* editor);
    void toggleTotal();
    void toggleGroup();
    void rebuildParameters();       // from the placeholders of Q2
    void parameterSelected(QListWidget* source);
    void toggleType();
    void toggleAuto();
    void editLookup();              // Enter in LparaState
    void commitLookup();            // Enter in Tpara
    bool designerEvent(QObject* o, QEvent* e);
    QStringList& entriesOf(QListWidget* list);
    void setEntry(QListWidget* list, int row, const QString& text);

    // The designer's header and footer statement lists with their fonts
    // (statementlists.cpp). Each list shows its list of `def`; every edit
    // goes into `def` at once.
    QLabel* LMultiHead;      // "Multi Line Statements - Query"
    QLabel* LMFontHead;      // "Font"
    QLabel* LMSizeHead;      // "Size"
    QListWidget* LMultiLine0;  // header statements
    QListWidget* LMFont0;
    QListWidget* LMSize0;
    QListWidget* LMultiLine;   // footer statements
    QListWidget* LMFont;
    QListWidget* LMSize;
    QLineEdit* MultiText0;     // the line editors, opened under their list
    QLineEdit* MultiText;
    QComboBox* CFontNames;
    QComboBox* CFontSize;
    // The statement or font list a row index of the user's choice refers
    // to: -1 when no row is selected (a load leaves none).
    static int selectedRow(const QListWidget* list);
    // The font list each picker writes into (tool tip: its name).
    QListWidget* fontNamesBound() const { return fontNamesBound_; }
    QListWidget* fontSizeBound() const { return fontSizeBound_; }
    // The handlers behind the lists' keys and clicks.
    void openLineEditor(QListWidget* lines, const QString& typed = {});
    void commitLineEditor(QLineEdit* editor);
    void insertStatementLine(QListWidget* lines);
    void enterOnStatements(QListWidget* lines);
    void openFontPicker(QListWidget* fonts);
    void writePickerChoice(QComboBox* picker);
    void closePicker(QComboBox* picker);  // Enter: the choice written, the picker hidden
    QStringList& statementData(const QListWidget* list);
    bool statementEvent(QObject* o, QEvent* e);
    QListWidget* fontNamesBound_ = nullptr;
    QListWidget* fontSizeBound_ = nullptr;

    // The designer's page-format frame (pageformat.cpp): one box or switch
    // per page-format field of `def`, found by the field's name.
    QGroupBox* FFormatReport;
    QPushButton* BFRExit;
    QLineEdit* formatBox(const QString& name) const;
    QCheckBox* formatSwitch(const QString& name) const;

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
    void editPressed();            // "E&dit Report"
    void passwordKey(int key);     // a key pressed in the password box
    void enterInValue(int row);    // Enter in TA(row)
    void lookupChanged(int row);   // a change or pick in TC(row)

    // The public entries: `keys` go into the first rows, whose rows are
    // hidden, and the report runs (with no keys the panel waits for the
    // user). Returns "Complete" after a run, an empty text when nothing ran.
    QString systemReport(const QString& name, const QStringList& keys, bool run);

    // The designer's controls show `def`: after a load, check, run or
    // import the window calls showDefinition(), which refreshes every part.
    void showDefinition();
    void showStatements();   // statementlists.cpp
    void showPageFormat();   // pageformat.cpp

    // Whether the designer frame is showing (a public call then uses a
    // window of its own).
    bool designerShown() const;

protected:
    void onLoad() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildSelectionBar();
    void buildPanel();
    void buildDesignerFrame();
    void buildStatementLists();  // inside Frame1
    void initStatementLists();   // at load: the font pickers' entries
    void buildPageFormat();      // FFormatReport
    void setBarVisible(bool on);
    void fullScreen();
    void setWindowTwips(int left, int top, int width, int height);
    void setSizeTwips(int width, int height);
    // The window's size in twips as last set (pixels lose the odd twips).
    int heightTwips() const;
    int widthTwips() const;
    void showRun();
    void sysInfo(const QString& line);
    bool chooseExactly(QComboBox* box, const QString& text);

    QSet<int> keyRows_;
    int twipsW_ = 0, twipsH_ = 0;
    bool systemLoad_ = false;  // a public entry is loading: its load needs no password
    // The drag of the panel and of the designer frame: a press in the
    // frame's free area remembers the point (twips), the release moves the
    // frame by the mouse's travel.
    void pressOnFrame(QWidget* frame, QPoint at);
    void releaseOnFrame(QWidget* frame, QPoint at);
    bool dragging_ = false;
    QPoint pressAt_;
};

// The four public entries of the report window.
QString SystemRep(const QString& name);
QString SystemReport2(const QString& name, const QString& key1, const QString& key2);
QString SystemReport3(const QString& name, const QString& key1, const QString& key2, const QString& key3);

}  // namespace reports
