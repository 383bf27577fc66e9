#pragma once

// Every screen of the program registered and a clerk logged in, on both
// engines, with the keys and clicks a clerk uses on them.
#include "support/schemadb.h"

#include "common/session.h"
#include "common/ui/registry.h"
#include "shell/formlist.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>

namespace tst {

// The screens, a clerk logged in with the given rights (besides "Login"),
// on both engines; logged out at the end.
class ScreensOnBothEngines : public SchemaDbTest {
protected:
    // Call first in SetUp; false when the engine is skipped.
    bool startScreens(const QStringList& rights)
    {
        SchemaDbTest::SetUp();
        if (IsSkipped())
            return false;
        registerForms();
        logIn(QStringLiteral("clerk1"), QStringList{QStringLiteral("Login")} + rights);
        return true;
    }
    void TearDown() override
    {
        Session::logout();
        SchemaDbTest::TearDown();
    }

    // The screen of that name, shown and active.
    template <class F>
    static F* open(const char* name)
    {
        auto* f = dynamic_cast<F*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }
    // Types a box's text anew and presses Enter in it.
    static void typeEnter(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Types over a box, masked or not, from its first position.
    static void typeOver(QLineEdit* box, const QString& keys)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClicks(box, keys);
    }
    // Picks a list's entry and presses Enter in it.
    static void choose(QComboBox* list, const QString& entry)
    {
        list->setFocus();
        list->setCurrentIndex(list->findText(entry));
        QTest::keyClick(list, Qt::Key_Return);
    }
};

}  // namespace tst
