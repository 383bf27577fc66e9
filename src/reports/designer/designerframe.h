#pragma once

#include "reports/designer/designerwidgets.h"
#include "reports/store/reportdefinition.h"

#include "common/ui/controls_fwd.h"
#include "common/ui/scaling.h"

#include <QGroupBox>
#include <QStringList>

class QScrollBar;

namespace reports {

// What the designer asks of the report window it lies on.
class DesignerHost {
public:
    // The window's password box holds the installation's master password.
    virtual bool masterTyped() const = 0;
    // "Vie&w report": the parameter panel of the definition, shown.
    virtual void showParameterPanel() = 0;
    // "E&xecute": the definition run at once, the panel hidden.
    virtual void trialRun() = 0;
    // "Create Report": the viewer shows the output file as it stands.
    virtual void showOutputFile() = 0;
    // After a save: the window's lists show the saved definition.
    virtual void definitionSaved() = 0;
    // The page-format frame opened or closed: while it is open it has the
    // window's whole height, the selection bar put away.
    virtual void pageFormatOpen(bool open) = 0;

protected:
    ~DesignerHost() = default;
};

// The report designer's frame "Master Report Organiser": the query
// workbench, the column, parameter and statement lists, the identity of the
// definition, the import picker and the page-format frame. Its controls show
// the window's one definition `def` and write every change into it at once.
// It lies on the report window (its object name "Frame1"); the page-format
// frame and the log list lie on the window beside it.
// The page-format panel's size at design scale, in twips.
inline constexpr int PageFormatWidth = 10095;
inline constexpr int PageFormatHeight = 7575;

class DesignerFrame : public QGroupBox {
    Q_OBJECT
public:
    // `log` is the window's diagnostic list, shown and emptied by the
    // frame's "Sys Info" and "Clear Info".
    DesignerFrame(QWidget* window, ReportDefinition& definition, QListWidget* log, DesignerHost& host);
    ~DesignerFrame() override;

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
    // Whether the user cancelled the last check of the query.
    bool checkCancelled_ = false;
    // The folder the import picker shows.
    QString importFolder;

    // The handlers (designerframe.cpp, workbench.cpp, columnlists.cpp,
    // parameterlists.cpp).
    bool rightStillHeld();          // the master password typed, else the refusal shown
    void windowLoaded();            // the window's load: the frame, its picker and pickers as new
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

    // The header and footer statement lists with their fonts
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

    // The page-format frame (pageformat.cpp): one box or switch per
    // page-format field of `def`, found by the field's name. It lies on the
    // window, over this frame: it is taller than this frame and would lose
    // its last rows inside it.
    QGroupBox* FFormatReport;
    QPushButton* BFRExit;
    QLineEdit* formatBox(const QString& name) const;
    QCheckBox* formatSwitch(const QString& name) const;

    // The controls show `def`: after a load, check, run or import the
    // window calls showDefinition(), which refreshes every part.
    void showDefinition();
    void showStatements();   // statementlists.cpp
    void showPageFormat();   // pageformat.cpp

    // The factor at which the frame shows its design (its controls keep
    // their design places, ui::designRect, whatever it is).
    double factor() const;
    double formatFactor() const;  // the page-format frame's
    // Shows the frame as large as `room` (a place in the window: the room
    // above the window's selection bar) holds it, in the middle of its
    // width and at its top, its captions no smaller than 8 points; where
    // the room is too small for that, at 8 points from the room's top. The
    // log list follows its factor; the page-format frame, which lies over
    // it, is shown as large as `formatRoom` (the whole window) holds it.
    void fitInto(const QRect& room, const QRect& formatRoom);
    // Moves the frame's top to `top` twips of its design (scaled), its
    // left as it is: the parking of a double-click.
    void moveTopTo(int top);
    // Lowers the frame towards `top` twips of its design (scaled) only as
    // far as it stays whole in the room it was last fitted into: F5 in the
    // password box asks for 5000, which a room fitted to the frame has no
    // space for, so that every button and box of the frame stays in sight.
    void lowerTo(int top);

protected:
    // Moved by its user or parked, the frame's lists keep whole borders.
    void moveEvent(QMoveEvent* e) override;

private:
    void buildStatementLists();
    void initStatementLists();   // the font pickers' entries
    void buildPageFormat();
    // Places the page-format frame over this one, shown at `factor`.
    void coverWithPageFormat(double factor);
    void sysInfoPlaced();

    ReportDefinition& def;
    QListWidget* log_;
    DesignerHost& host_;
    FrameDrag drag_;
    QListWidget* fontNamesBound_ = nullptr;
    QListWidget* fontSizeBound_ = nullptr;
    ui::ControlScaler* scaler_ = nullptr;
    ui::ControlScaler* formatScaler_ = nullptr;
    // Where fitInto last put the frame: double-clicking the parked frame
    // brings it back there.
    QPoint fittedAt_;
    QRect room_;            // the room of the last fitInto
    bool fitting_ = false;  // fitInto is placing the frame
};

}  // namespace reports
