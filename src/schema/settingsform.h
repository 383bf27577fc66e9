#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <QString>

#include <array>
#include <vector>

namespace schema {

// "System Settings": the administrator's editor of the configuration rows
// of SystemC. Every current row is a line of the grid; Save replaces the
// whole list. A help list explains the keys that the program reads.
class Settings : public ui::Form {
    Q_OBJECT
public:
    Settings();

    ui::FlexGrid* Fgrid;
    QTextEdit* FTEditor;
    QPushButton* BTOK;
    QPushButton* BTCancel;
    QListWidget* LHelp;
    QPushButton* BHELP;
    QPushButton* BDisplay;
    QPushButton* BAddHelp;
    QListWidget* ShortMenu;
    QPushButton* BSExit;
    QPushButton* BExit;
    ui::ClickLabel* BStop;

    void typeIntoCell(QChar key);  // a key pressed on the grid
    void openCellEditor();         // double click on the grid
    void acceptCellEditor();       // "OK"
    void cancelCellEditor();       // "Cancel"
    void toggleHelp();             // "HELP" / "Hide Help"
    void toggleHelpView();         // "DISPLAY"
    void showHelpEntry(bool doubleClick);
    bool save();                   // "&Save": true when the list was saved and the form closed

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillHelp();
    void setHeaders();
    void resetEditor();
    void showTextView();

    // The lines as the load read them: the save writes over them only
    // this screen's own changes.
    std::vector<std::array<QString, 5>> shown_;
};

}  // namespace schema
