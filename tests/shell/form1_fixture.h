#pragma once

// The main window as a user works it.
#include "shell/form1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tst {

// Logs in as a user does: "Login", the name typed and Enter, the password
// typed and Enter.
inline void typeLogin(shell::Form1* f, const QString& name, const QString& password)
{
    QTest::mouseClick(f->MBLogin, Qt::LeftButton);
    QTest::keyClicks(f->Login, name);
    QTest::keyClick(f->Login, Qt::Key_Return);
    QTest::keyClicks(f->Password, password);
    QTest::keyClick(f->Password, Qt::Key_Return);
}

}  // namespace tst
