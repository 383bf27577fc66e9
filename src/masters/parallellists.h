#pragma once

#include <QObject>
#include <QStringList>

#include <vector>

class QLineEdit;
class QListWidget;

namespace masters {

// Lists that stand side by side as the columns of one table: row i of every
// list is one record, held as text. Selecting a row in one list selects it in
// the others and scrolls them to the same first visible row; a selection made
// by the program has the same effect as a click. The editor below a column
// writes every change of its text into the selected row of that column at
// once (nothing while no row is selected). A "leader" list (a serial-number
// column) moves the columns when it is clicked, but they never move it.
class ParallelLists : public QObject {
    Q_OBJECT
public:
    explicit ParallelLists(QObject* parent = nullptr);

    // Adds a column and returns its index. `editorLimit` is the most
    // characters the editor lets the user type (0: no limit).
    int addColumn(QListWidget* list, QLineEdit* editor = nullptr, int editorLimit = 0);
    void addLeader(QListWidget* list);

    int columnCount() const { return int(columns_.size()); }
    QListWidget* list(int col) const { return columns_[size_t(col)].list; }
    QLineEdit* editor(int col) const { return columns_[size_t(col)].editor; }
    // The column of a list or of an editor; -1 for any other object.
    int columnOf(const QObject* listOrEditor) const;

    int rowCount() const;
    int currentRow() const;  // -1 when no row is selected

    // Empties every list, leaders included.
    void clear();
    // Appends one record: one text per column, and to every leader its serial number.
    void appendRow(const QStringList& texts);
    void removeRow(int row);
    QString text(int col, int row) const;
    void setText(int col, int row, const QString& text);
    // Sets every row of a column to one text; the editors are not touched.
    void fillColumn(int col, const QString& text);

    // Selects `row` (-1: none) in every column as a click on `by` would: a
    // column or a leader; null when the program selects without a list.
    // A leader is not moved unless it is `by`. Emits rowSelected.
    void select(int row, QListWidget* by = nullptr);

    // Puts the text of the selected row of a column into its editor and
    // selects the editor's whole text, so that typing replaces it. A stored
    // text longer than the editor's typing limit is shown whole, never cut.
    void loadEditor(int col);
    // Every editor from the selected row.
    void loadEditors();

signals:
    // A row was selected (by a click, or by the program through select()).
    void rowSelected(int row, QListWidget* by);

private:
    struct Column {
        QListWidget* list = nullptr;
        QLineEdit* editor = nullptr;
        int limit = 0;
    };
    void wireList(QListWidget* list);
    void editorChanged(int col, const QString& text);
    static int topRow(const QListWidget* list);
    static void setTopRow(QListWidget* list, int row);

    std::vector<Column> columns_;
    std::vector<QListWidget*> leaders_;
    bool busy_ = false;
};

}  // namespace masters
