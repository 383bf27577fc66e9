#pragma once

// Every screen of the program, opened as a user opens it: su holding every
// right, the report window's designer and page-format frames opened by the
// master password as screens of their own.
#include "support/schemadb.h"

#include "common/session.h"
#include "common/ui/registry.h"
#include "reports/window/reportwriter.h"
#include "shell/formlist.h"
#include "shell/menus.h"

#include <QPushButton>
#include <QStringList>

#include <string>
#include <vector>

namespace tst {

inline const QString DesignerScreen = QStringLiteral("ReportWriter+Designer");
inline const QString PageFormatScreen = QStringLiteral("ReportWriter+PageFormat");

inline std::vector<QString> screenNames()
{
    registerForms();
    QStringList names = ui::forms().names();
    names.sort();
    names << DesignerScreen << PageFormatScreen;
    return {names.begin(), names.end()};
}

inline QStringList everyRight()
{
    QStringList rights{QStringLiteral("Login")};
    for (const menus::SubMenu& m : menus::subMenus())
        if (*m.caption)
            rights << QString::fromLatin1(m.caption);
    return rights;
}

// Opens the screen as the menus would; the report window's frames as its
// password keys open them.
inline ui::Form* openScreen(const QString& screen)
{
    if (screen != DesignerScreen && screen != PageFormatScreen)
        return ui::forms().show(screen);
    setMasterPassword(QStringLiteral("check-master"));
    auto* w = dynamic_cast<reports::ReportWriter*>(ui::forms().show(QStringLiteral("ReportWriter")));
    w->UPassword->setText(QStringLiteral("check-master"));
    w->passwordKey(Qt::Key_F2);
    w->MBEdit->click();
    if (screen == PageFormatScreen)
        w->Frame1->BRFormat->click();
    return w;
}

// A screen's name as a test's name.
inline std::string screenTestName(const ::testing::TestParamInfo<QString>& info)
{
    QString n = info.param;
    n.replace(QLatin1Char('+'), QLatin1Char('_'));
    return n.toStdString();
}

}  // namespace tst
