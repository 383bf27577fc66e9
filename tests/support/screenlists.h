#pragma once

// The choice lists of the screens as a user sees them, on both engines: each
// list either in the order the database returns the rows of its statement,
// or sorted as a sorted list box keeps its entries. The master rows are
// those of mastersNamedApart, whose names the two orders tell apart.
#include "support/schemadb.h"
#include "support/seeds.h"

#include "common/session.h"
#include "common/ui/form.h"
#include "common/ui/registry.h"
#include "shell/formlist.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <span>

namespace tst {

// The entries of a screen's list or drop-down list, found by its name.
inline QStringList entriesOf(const QWidget* form, const char* control)
{
    const QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(control));
    if (const auto* box = qobject_cast<const QComboBox*>(w))
        return itemsOf(box);
    if (const auto* list = qobject_cast<const QListWidget*>(w))
        return itemsOf(list);
    ADD_FAILURE() << "no list named " << control;
    return {};
}

// What one list of a screen holds: the entries it always starts with, then
// the rows of `statement` as this engine returns them, or, without a
// statement, tst::NamesApartSorted.
struct ListCase {
    const char* form;
    const char* control;
    const char* statement = nullptr;
    QStringList first{};
};

// Every screen registered, the master rows of mastersNamedApart and a clerk
// logged in; logged out at the end.
class ScreenLists : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        registerForms();
        mastersNamedApart();
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login")});
    }
    void TearDown() override
    {
        Session::logout();
        SchemaDbTest::TearDown();
    }

    static ui::Form* open(const char* form) { return ui::forms().show(QString::fromLatin1(form)); }

    // Opens each case's screen and compares its list.
    static void expectLists(std::span<const ListCase> cases)
    {
        // The data tells the two orders apart.
        ASSERT_NE(rowsOf(QStringLiteral("select Name from DoctorM where Active = 'T' order by Name")), NamesApartSorted);
        for (const ListCase& c : cases) {
            const QStringList expected =
                c.first + (c.statement ? rowsOf(QString::fromLatin1(c.statement)) : NamesApartSorted);
            const ui::Form* f = open(c.form);
            ASSERT_NE(f, nullptr) << c.form;
            EXPECT_EQ(entriesOf(f, c.control), expected) << c.form << "." << c.control;
        }
    }

    // Types into a box and presses Enter, as a user does.
    static void typeAndEnter(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

}  // namespace tst
