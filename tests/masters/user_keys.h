#pragma once

// What a user does to a master's boxes and lists, key by key and click by click.
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace masterstest {

// Replaces a line editor's text as a user does: focus, select all, type.
inline void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// A mouse click on a row of a list.
inline void click(QListWidget* l, int row)
{
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
}

}  // namespace masterstest
