/*
 * Logs a user in from the main window and turns his rights into enabled buttons and fast-menu
 * entries. openLoginBox places and shows the empty input boxes; runLogin then ends the running
 * session, checks what was typed and, on success, opens a new session with the granted names. The
 * lists in the status bar are refilled whether or not the login succeeded. Only a fully accepted
 * login is recorded and goes on to offerHospitalDetails, which may open a screen through
 * pressSubMenu.
 */
#include "shell/form1.h"

#include "common/clock.h"
#include "common/db/names.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "schema/hospitaldetails_data.h"
#include "schema/userdirectory.h"
#include "shell/login.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace shell {

// ---- login ----

void Form1::showLoginBox(bool visible)
{
    // S1 is hidden together with the boxes but not shown with them, so a caller that wants it
    // visible has to show it afterwards.
    for (QWidget* w : std::initializer_list<QWidget*>{LLogin, LPassword, Login, Password}) {
        w->setVisible(visible);
        if (visible)
            w->raise();
    }
    if (!visible)
        S1->hide();
}

void Form1::openLoginBox()
{
    hideSubMenus();
    ui::setTwipsGeometry(S1, 105, 2385, 3855, 975);
    messagePanelOn_ = false;
    LMessage->hide();
    // The sums are in twips and go back to pixels at the move. Both boxes end 500 twips short of
    // the frame's width, and Login sits exactly its own height above Password: with a frame 9000
    // high and boxes of 300, the tops are at 7400 and 7700.
    const int h = ui::twips(frameGeometry().height()), w = ui::twips(frameGeometry().width());
    const int boxW = ui::twips(Login->width()), boxH = ui::twips(Login->height());
    const int pwH = ui::twips(Password->height()), pwW = ui::twips(Password->width());
    Login->move(ui::px(w - (boxW + 500)), ui::px(h - (pwH + boxH + 1000)));
    Password->move(ui::px(w - (pwW + 500)), ui::px(h - (pwH + 1000)));
    LLogin->move(Login->x() - LLogin->width(), Login->y());
    LPassword->move(Password->x() - LPassword->width(), Password->y());
    Login->clear();
    Password->clear();
    showLoginBox(true);
    Login->setFocus();
}

void Form1::runLogin()
{
    // The previous user's access is withdrawn before the new name is checked, so a failed attempt
    // does not leave him logged in.
    for (QPushButton* b : BB)
        b->setEnabled(false);
    UserID->hide();
    UserID->clear();
    Session::logout();
    loadStep();
    LMenu->clear();
    LMenu->addItem(QStringLiteral("Login"));

    const login::Attempt attempt = login::check(Login->text(), Password->text());
    // The user as the program knows him: his name without blanks around it.
    const QString& name = attempt.name;
    // The list doubles as the session's granted names and as the filter against repeats: rights A,
    // B, A give Login, A, B.
    QStringList granted{QStringLiteral("Login")};
    if (!login::loggedIn(attempt)) {
        ui::msgBox(login::message(attempt));
        Password->setFocus();
    } else {
        // A right enables every button of that caption; each name enters the fast menu once.
        for (const QString& right : attempt.rights) {
            for (QPushButton* b : BB)
                if (b->text() == right)
                    b->setEnabled(true);
            if (!granted.contains(right)) {
                addToFastMenu(right);
                granted << right;
            }
        }
        if (attempt.outcome == login::Outcome::NoRights)
            ui::msgBox(login::message(attempt));
        showLoginBox(false);
        animateBanner();
        UserID->setText(name);
        LLogTime->setText(QLatin1Char(' ') + rt::dateText(Clock::today()) + QLatin1Char(' ') + rt::timeText(Clock::time()));
        UserID->show();
        Session::login(name, granted);
        // This has to follow animateBanner, which ends by hiding S1. A user without rights has a
        // session but gets the login box again.
        if (attempt.outcome == login::Outcome::NoRights) {
            showLoginBox(true);
            S1->show();
        }
    }

    ui::runLoadSteps({
        [&] { MUser->clear(); },
        ui::onR([&](db::Connection& r) {
            MUser->addItems(db::sortedIgnoringCase(users::names(r)));
            // Filling an empty combo box selects its first entry; -1 leaves no user chosen.
            MUser->setCurrentIndex(-1);
        }),
    });
    LMessage->hide();
    refreshMessages();

    if (attempt.outcome == login::Outcome::Accepted) {
        ui::runLoadSteps({[&] { login::recordLogin(name); }});
        showLoginBox(false);
        BMenu->setFocus();
        offerHospitalDetails();
    }
}

void Form1::offerHospitalDetails()
{
    const QString right = QStringLiteral("Hospital Details");
    if (startState_ != StartState::Normal || !ui::hasRight(right))
        return;
    // Starts as true so that a failed read counts as named and no question is asked.
    bool named = true;
    ui::runLoadSteps({ui::onR([&](db::Connection& r) { named = schema::hospitalName(r).has_value(); })});
    if (named)
        return;
    if (ui::msgBox(QStringLiteral("The hospital's name and address are not entered yet: they head every printed paper, "
                                  "and the main window shows the name from its next start. Enter them now in "
                                  "\"Hospital Details\"?"),
                   ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // The button is found by its caption, and pressSubMenu checks the right once more before it
    // opens the screen.
    for (int i = 0; i < int(BB.size()); ++i)
        if (BB[size_t(i)]->text() == right) {
            pressSubMenu(i);
            return;
        }
}

void Form1::animateBanner()
{
    ui::setTwipsGeometry(S1, 500, 2500, 2500, 1000);
    SL1->setText(rt::trimBlanks(Login->text()) + QStringLiteral(" Logged in."));
    SL1->move(S1->x() + S1->width() / 2, S1->y() + S1->height() / 2);
    S1->show();
    SL1->show();
    S1->raise();
    SL1->raise();
    // The loop only computes the end rectangle, which S1 receives once. Apart from pixel rounding,
    // 175 steps take 500, 2500, 2500, 1000 to 10125, 8625, 1625, 300.
    QRect s(ui::twips(S1->x()), ui::twips(S1->y()), ui::twips(S1->width()), ui::twips(S1->height()));
    for (int step = 0; step < 175; ++step) {
        s.translate(55, 35);
        s.setWidth(s.width() - 5);
        s.setHeight(s.height() - 4);
    }
    S1->setGeometry(ui::twipsRect(s.x(), s.y(), s.width(), s.height()));
    SL1->move(S1->x() + (S1->width() - SL1->width()) / 2 + ui::px(50), S1->y() + (S1->height() - SL1->height()) / 2);
    S1->hide();
    SL1->hide();
}

}  // namespace shell
