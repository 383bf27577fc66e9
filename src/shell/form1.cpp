/*
 * Builds the main window in code and drives it from start to end: a top bar of picture buttons,
 * the columns of sub-menu buttons, a status bar with quick messages, a login box and a notice
 * panel. The constructor makes the widgets, many of them hidden; onLoad then runs the start
 * checks, sizes the window, places everything and starts the message timer. The start state
 * decides between normal use and the notice panel, and onUnload reads it again. Keys for the
 * login, message and fast-menu boxes pass through eventFilter, while applyLayout recomputes the
 * positions at each resize.
 */
#include "shell/form1.h"

#include "common/audience.h"
#include "common/clock.h"
#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/db/syncstandby.h"
#include "common/pair/standby.h"
#include "common/password.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/settings.h"
#include "common/ui/controls.h"
#include "common/ui/ending.h"
#include "common/ui/keys.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/scaling.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "guard/pgguard.h"
#include "guard/registration.h"
#include "messaging/quickmessages.h"
#include "schema/config.h"
#include "schema/indexes.h"
#include "schema/maintenance.h"
#include "schema/statements.h"
#include "schema/userdirectory.h"
#include "shell/layout.h"
#include "shell/login.h"
#include "shell/menus.h"
#include "shell/startcheck.h"
#include "shell/startup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFrame>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace shell {

namespace {

const QColor Teal(0, 128, 128);
const QColor PaleYellow(255, 255, 192);

// Both roles are set because plain widgets paint their background with Window, while item views
// such as LMessage paint their viewport with Base. Without autoFillBackground a child widget would
// let its parent's background show through.
void setBackground(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

// Hands out a reference to one function-local object, so assigning to the result replaces the
// opener for all later openPage calls. A replacement must return false when the page could not be
// opened, since openPage turns that into a message.
std::function<bool(const QString&)>& Form1::pageOpener()
{
    static std::function<bool(const QString&)> opener = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

// The checks run from the file outward: it must exist, hold readable text and be accepted by the
// opener. The first one that fails says so in its own message and ends the call, so the user sees
// at most one box.
void Form1::openPage(const QString& page)
{
    const QString path = pagePath(page);
    if (!QFileInfo::exists(path)) {
        ui::msgBox(QStringLiteral("The page %1 is missing: it belongs beside the program.").arg(path));
        return;
    }
    if (!pageHasText(path)) {
        ui::msgBox(QStringLiteral("The page %1 is empty: it has nothing to show yet.").arg(path));
        return;
    }
    if (!pageOpener()(path))
        ui::msgBox(QStringLiteral("No program on this computer opens the page %1: open it in a web browser.").arg(path));
}

// Strips what a browser would not show and asks whether anything but white space is left. For
// example, "<head><title>Help</title></head><body>&nbsp;</body>" loses its head, then the body
// tags and the entity, and the empty rest gives false. A file that cannot be opened also counts as
// having no text.
bool Form1::pageHasText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The inverted greediness makes each ".*" stop at the first closing tag, so text between two
    // scripts survives; the dot option lets a match run over line ends. "[\s>]" after the name
    // keeps "<header>" from being taken for "<head>".
    QString page = QString::fromUtf8(file.readAll());
    // What a browser shows: the body's text, without the head, scripts,
    // styles, comments, tags and blank entities.
    static const QRegularExpression hidden(QStringLiteral("<head[\\s>].*</head>|<script[\\s>].*</script>|"
                                                          "<style[\\s>].*</style>|<!--.*-->"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption |
                                               QRegularExpression::InvertedGreedinessOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>|&nbsp;|&#160;"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The order matters: removing the tags first would take away the script and style markers and
    // leave the code between them behind as if it were visible text.
    page.remove(hidden).remove(tags);
    return !page.trimmed().isEmpty();
}

QString Form1::pagePath(const QString& page)
{
    // Only the program's own folder: a page planted in the working folder
    // never opens instead.
    return QDir(QCoreApplication::applicationDirPath()).filePath(page);
}

QString Form1::RSystemString(const QString& key) { return schema::RSystemString(key); }
int Form1::RSystemNumeric(const QString& key) { return schema::RSystemNumeric(key); }
QString Form1::RSystemQuery(const QString& key) { return schema::RSystemQuery(key); }

Form1::Form1() : ui::Form(QStringLiteral("Form1"))
{
    setWindowTitle(QStringLiteral("CorvalentaKWD"));
    setBackground(this, Teal);
    // Enter has its own meaning in the login, password, message and fast-menu boxes, which
    // eventFilter gives it.
    setEnterMovesFocus(false);
    keepOwnLayout();

    FHospitalName = control<QLabel>(QStringLiteral("FHospitalName"), QStringLiteral("Demo Hospital"));
    FHospitalName->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 21.75));
    ui::setTwipsGeometry(FHospitalName, layout::HeadingMargin, layout::HeadingTop, 8895, 735);
    Label9 = control<QLabel>(QStringLiteral("Label9"), QStringLiteral("CorvalentaKWD"));
    Label9->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 26.25));
    Label9->setStyleSheet(QStringLiteral("color: #0000c0;"));
    ui::setTwipsGeometry(Label9, 0, 7080, 3375, 615);
    Label9->adjustSize();  // the desktop's fonts may be wider than the design's

    // These builders must run before pairCaptions below, which takes the pointers Login, Password
    // and MMessage that they fill.
    buildTopBar();
    buildStatusBar();
    buildNotice();
    buildLoginBox();

    LMenuName = control<QLabel>(QStringLiteral("LMenuName"), QStringLiteral("Menu"));
    LMenuName->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25, true, true, true));
    ui::setTwipsGeometry(LMenuName, 600, 4440, 735, 375);
    LMenuName->hide();
    LMenu = control<QComboBox>(QStringLiteral("LMenu"));
    LMenu->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25));
    LMenu->setStyleSheet(QStringLiteral("background-color: #ffffc0;"));
    ui::setTwipsGeometry(LMenu, 1200, 4320, 3735, 375);
    LMenu->hide();
    LMenu->installEventFilter(this);
    // While the list is dropped down the keys go to its view and not to the combo box, so Enter
    // and Escape have to be filtered on both.
    LMenu->view()->installEventFilter(this);
    pairCaptions({{"LMenuName", LMenu}, {"LLogin", Login}, {"LPassword", Password}, {"Label23", MMessage}});

    TToday = control<QLineEdit>(QStringLiteral("TToday"));
    TToday->setInputMask(QStringLiteral("99/99/9999"));
    TToday->hide();

    // The timer is only prepared here; onLoad starts it. The interval is in milliseconds, and
    // refreshMessages divides it by 1000 to tell the user when it asks again, here 5 seconds.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, [this] { refreshMessages(); });
}

void Form1::buildTopBar()
{
    const auto& tops = menus::topButtons();
    // The order must match menus::topButtons() entry for entry, because the index alone ties a
    // table row to its member pointer. A row added to or moved in the table needs the same change
    // here, and the positions used below (11 for MBContact, g + 1 for a group) shift with it.
    QPushButton** named[] = {&MBLogin, &MBAppointment, &MBRegistration, &MBOutPatient, &MBInPatient, &MBService,
                             &MBMaster, &MBSystemTools, &MBreporter, &MBAdvanced, &MBExit, &MBContact};
    for (size_t k = 0; k < tops.size(); ++k) {
        // The top buttons show their pictures above their captions.
        QPushButton* b = control<ui::PictureButton>(QString::fromLatin1(tops[k].name), QString::fromLatin1(tops[k].caption));
        b->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9, true, true));
        b->setToolTip(QString::fromLatin1(tops[k].tooltip));
        // Index 11 is MBContact, which keeps its default background while the others get the grey
        // one.
        if (k != 11)
            b->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
        *named[k] = b;
        topBar[k] = b;
    }
    Line8 = control<QFrame>(QStringLiteral("Line8"));
    Line8->setFrameShape(QFrame::HLine);
    Line8->setStyleSheet(QStringLiteral("color: #000080; background-color: #000080;"));

    const auto& subs = menus::subMenus();
    // One index ties together row i of menus::subMenus(), the button BB[i] and the number given to
    // pressSubMenu, so the table must have at least 70 rows and their order carries meaning. The
    // buttons start hidden and disabled, at a provisional position that applyLayout replaces.
    for (int i = 0; i < 70; ++i) {
        QPushButton* b = control<QPushButton>(arrayName(QStringLiteral("BB"), i), QString::fromLatin1(subs[size_t(i)].caption));
        b->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9));
        b->setToolTip(QString::fromLatin1(subs[size_t(i)].tooltip));
        b->setEnabled(false);
        b->hide();
        ui::setTwipsGeometry(b, 0, 0, 2000, layout::SubMenuHeight);
        connect(b, &QPushButton::clicked, this, [this, i] { pressSubMenu(i); });
        BB[size_t(i)] = b;
    }

    connect(MBLogin, &QPushButton::clicked, this, [this] { openLoginBox(); });
    // MBLogin sits at topBar[0], so the groups begin one place later: group 0 belongs to
    // topBar[1], MBAppointment. Capturing g by value gives each button its own group number after
    // the loop has ended.
    for (int g = 0; g < menus::groupCount; ++g)
        connect(topBar[size_t(g + 1)], &QPushButton::clicked, this, [this, g] { openGroup(g); });
    connect(MBreporter, &QPushButton::clicked, this, [this] {
        hideSubMenus();
        ui::forms().show(QStringLiteral("ReportWriter"));
    });
    connect(MBAdvanced, &QPushButton::clicked, this, [] { openPage(QStringLiteral("help.htm")); });
    connect(MBExit, &QPushButton::clicked, this, [this] {
        hideSubMenus();
        close();
    });
    connect(MBContact, &QPushButton::clicked, this, [] { openPage(QStringLiteral("hosp.htm")); });
}

void Form1::buildStatusBar()
{
    // The position and width are provisional; applyLayout moves the bar down the window and sets
    // its width. Widgets made with controlIn are children of the bar and travel with it, so their
    // coordinates count from its corner.
    Fennelbay = placed<QFrame>(0, 6960, 9600, layout::StatusBarHeight, QStringLiteral("Fennelbay"));
    FVer = controlIn<QLabel>(Fennelbay, QStringLiteral("FVer"), QStringLiteral("Corvalentakwd "));
    FVer->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 8.25, false, true));
    ui::setTwipsGeometry(FVer, 0, 120, 2295, 255);
    BMenu = controlIn<QPushButton>(Fennelbay, QStringLiteral("BMenu"), QStringLiteral("&Fastmenu"));
    BMenu->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, false, true));
    ui::setTwipsGeometry(BMenu, 2280, 120, 975, 315);
    BMenu->installEventFilter(this);
    Label23 = controlIn<QLabel>(Fennelbay, QStringLiteral("Label23"), QStringLiteral("Message :"));
    ui::setTwipsGeometry(Label23, 3240, 120, 735, 255);
    // The caption and the message box stay out of sight until Bto is clicked, and sendMessageKey
    // hides them again after a message has gone out.
    Label23->hide();
    UserID = controlIn<QLineEdit>(Fennelbay, QStringLiteral("UserID"));
    UserID->setFrame(false);
    UserID->setReadOnly(true);
    UserID->setAlignment(Qt::AlignRight);
    UserID->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, false, true));
    ui::setTwipsGeometry(UserID, 3960, 120, 975, 315);
    MMessage = controlIn<QLineEdit>(Fennelbay, QStringLiteral("MMessage"));
    MMessage->setMaxLength(80);
    ui::setTwipsGeometry(MMessage, 3960, 240, 3135, 285);
    MMessage->hide();
    MMessage->installEventFilter(this);
    LLogTime = controlIn<QLabel>(Fennelbay, QStringLiteral("LLogTime"), QStringLiteral("No User"));
    LLogTime->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, false, true));
    ui::setTwipsGeometry(LLogTime, 4920, 120, 2175, 315);
    Bto = controlIn<QPushButton>(Fennelbay, QStringLiteral("Bto"), QStringLiteral("MS&G"));
    Bto->setToolTip(QStringLiteral("Send Messages"));
    ui::setTwipsGeometry(Bto, 7080, 120, 465, 300);
    MUser = controlIn<QComboBox>(Fennelbay, QStringLiteral("MUser"));
    MUser->setToolTip(QStringLiteral("Select User Name to Send Message"));
    ui::setTwipsGeometry(MUser, 7560, 120, 1095, 345);
    BRead = controlIn<QPushButton>(Fennelbay, QStringLiteral("BRead"), QStringLiteral("<H"));
    BRead->setToolTip(QStringLiteral("Hide Message"));
    ui::setTwipsGeometry(BRead, 8640, 120, 375, 315);
    BDelAll = controlIn<QPushButton>(Fennelbay, QStringLiteral("BDelAll"), QStringLiteral("<D"));
    BDelAll->setToolTip(QStringLiteral("Delete Old Messages"));
    ui::setTwipsGeometry(BDelAll, 9000, 120, 375, 315);

    // The list is a child of the window and not of the status bar, so it is not clipped to the
    // bar's height; applyLayout places it separately.
    LMessage = control<QListWidget>(QStringLiteral("LMessage"));
    LMessage->setFont(ui::makeFont(QStringLiteral("Arial"), 8.25, false, true));
    setBackground(LMessage, Teal);
    ui::setTwipsGeometry(LMessage, 0, 0, layout::MessageListWidth, 1110);
    LMessage->hide();

    connect(BMenu, &QPushButton::clicked, this, [this] { openFastMenu(); });
    connect(Bto, &QPushButton::clicked, this, [this] {
        Label23->show();
        MMessage->show();
        MMessage->setFocus();
    });
    // The activated signal comes only when the user picks an entry, so filling the box from code
    // does not pull the focus to the button.
    connect(MUser, &QComboBox::activated, this, [this] { Bto->setFocus(); });
    connect(BRead, &QPushButton::clicked, this, [this] {
        // The answer sets the panel's state in both directions: Yes hides the list and keeps later
        // refreshes from showing it, No brings it back even if it was hidden. While it is hidden,
        // refreshMessages still reads the messages.
        if (ui::msgBox(QStringLiteral("Hide Message Box"), ui::Buttons::YesNo) == ui::Answer::Yes) {
            messagePanelOn_ = false;
            LMessage->hide();
        } else {
            messagePanelOn_ = true;
            LMessage->show();
            LMessage->raise();
        }
    });
    connect(BDelAll, &QPushButton::clicked, this, [this] {
        // The messages the list shows, and none that came after it was drawn.
        QList<messaging::QuickMessage> shown;
        for (int i = 0; i < LMessage->count(); ++i)
            shown << LMessage->item(i)->data(Qt::UserRole).value<messaging::QuickMessage>();
        // The list is cleared only after the deletion has returned, so when the database refuses
        // it the messages stay on the screen.
        ui::runHandler([&] {
            messaging::clearQuickMessages(Session::userId(), shown);
            LMessage->clear();
        });
    });
}

// Makes the panel that startupChecks shows when the start state is not Normal. The labels LC1 to
// LC4 are for a failed connection, while the remark and the initialise button serve states in
// which the database answered; startupChecks chooses between them.
void Form1::buildNotice()
{
    FRMRegScr = placed<QFrame>(1080, 3480, 5655, 4695, QStringLiteral("FRMRegScr"));
    NoticeBackground = controlIn<QFrame>(FRMRegScr, QStringLiteral("Shape1"));
    setBackground(NoticeBackground, QColor(255, 128, 128));
    ui::setTwipsGeometry(NoticeBackground, 120, 120, 5415, 4455);
    const int tops[] = {1200, 1440, 1680, 1920};
    QLabel** lc[] = {&LC1, &LC2, &LC3, &LC4};
    for (int i = 0; i < 4; ++i) {
        *lc[i] = controlIn<QLabel>(FRMRegScr, QStringLiteral("LC%1").arg(i + 1));
        ui::setTwipsGeometry(*lc[i], 480, tops[i], 4695, 255);
    }
    LC4->setWordWrap(true);
    LC4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LRemarkComment1 = controlIn<QLabel>(FRMRegScr, QStringLiteral("LRemarkComment1"),
                                        startwords::DatabaseOlder);
    LRemarkComment1->setFont(ui::makeFont(QStringLiteral("MS Sans Serif"), 8.25, false, false, true));
    LRemarkComment1->setWordWrap(true);
    ui::setTwipsGeometry(LRemarkComment1, 480, 960, 4455, 255);
    LRemarkComment1->hide();
    LInitDatabase = controlIn<QLabel>(FRMRegScr, QStringLiteral("LInitDatabase"), QStringLiteral("Click here to Update Version -->"));
    ui::setTwipsGeometry(LInitDatabase, 960, 3060, 2295, 255);
    LInitDatabase->hide();
    BInitDatabase = controlIn<QPushButton>(FRMRegScr, QStringLiteral("BInitDatabase"), QStringLiteral("Initialise Database"));
    BInitDatabase->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, true));
    ui::setTwipsGeometry(BInitDatabase, 3360, 3000, 2000, 375);
    BInitDatabase->hide();
    // BA2 and BA3 get no caption here. Their click handlers compare the caption with HELP and
    // EXIT, so they do nothing until startupChecks has set those texts, and a changed caption
    // needs the same change in its handler.
    BA2 = controlIn<QPushButton>(FRMRegScr, QStringLiteral("BA2"));
    BA2->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, true));
    ui::setTwipsGeometry(BA2, 2040, 3720, 1500, 375);
    BA3 = controlIn<QPushButton>(FRMRegScr, QStringLiteral("BA3"));
    BA3->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, true));
    ui::setTwipsGeometry(BA3, 3720, 3720, 1500, 375);

    connect(BInitDatabase, &QPushButton::clicked, this, [] { ui::forms().show(QStringLiteral("F_InitialSetup")); });
    connect(BA2, &QPushButton::clicked, this, [this] {
        if (BA2->text() == QLatin1String("HELP"))
            openPage(QStringLiteral("help.htm"));
    });
    connect(BA3, &QPushButton::clicked, this, [this] {
        if (BA3->text() == QLatin1String("EXIT"))
            close();
    });
}

// The parts of the login box are all made hidden and mostly at position 0,0. Login and Password
// share the event filter: Enter in the first moves on to the second, and Enter there clicks
// FrameLogin, so mouse and keyboard both end in runLogin.
void Form1::buildLoginBox()
{
    S1 = control<QFrame>(QStringLiteral("S1"));
    S1->setFrameShape(QFrame::Box);
    S1->setLineWidth(2);
    S1->hide();
    SL1 = control<QLabel>(QStringLiteral("SL1"));
    SL1->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 9.75, true));
    ui::setTwipsGeometry(SL1, 0, 0, 1455, 255);
    SL1->hide();
    LLogin = control<QLabel>(QStringLiteral("LLogin"), QStringLiteral("User Name"));
    LPassword = control<QLabel>(QStringLiteral("LPassword"), QStringLiteral("Password"));
    for (QLabel* l : {LLogin, LPassword}) {
        l->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25, true));
        ui::setTwipsGeometry(l, 0, 0, 1215, 375);
        l->hide();
    }
    Login = control<QLineEdit>(QStringLiteral("Login"));
    Login->setMaxLength(20);
    Password = control<QLineEdit>(QStringLiteral("Password"));
    Password->setMaxLength(password::LoginLength);
    Password->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {Login, Password}) {
        e->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 12, true));
        // Each typed password character shows as "*".
        e->setStyleSheet(QStringLiteral("background-color: #ffffc0; lineedit-password-character: 42;"));
        ui::setTwipsGeometry(e, 0, 0, 2415, 375);
        e->hide();
        e->installEventFilter(this);
    }
    FrameLogin = control<QPushButton>(QStringLiteral("FrameLogin"), QStringLiteral("&Login"));
    FrameLogin->hide();
    connect(FrameLogin, &QPushButton::clicked, this, [this] { runLogin(); });
}

// ---- load, start-up and unload ----

void Form1::loadStep()
{
    ui::runLoadSteps({
        [&] { ui::setBackgroundPicture(this, QStringLiteral("main.jpg")); },
        [&] { messagePanelOn_ = true; },
        [&] { hideSubMenus(); },
    });
}

// The timer starts last, because startupChecks can wait in message boxes whose event loop would
// otherwise let a poll run in the middle of the checks. The layout is applied after the window has
// its size, and explicitly, so it does not depend on a resize event having come.
void Form1::onLoad()
{
    loadStep();
    startupChecks();
    // The window fills the screen, with or without a window manager to maximise it.
    if (screen())
        setGeometry(screen()->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    applyLayout();
    Timer1->start();
}

// Shows the findings step by step, then splits on the state. Normal fills in the hospital's name
// and, except on a standby, prepares the database; any other state hides the menus and puts up the
// notice panel in the middle of the screen.
void Form1::startupChecks()
{
    // Whether the database answers, as whom, the version it holds and the
    // hospital's name are read once, as `--check` reads them; the steps
    // below only show them.
    const StartFindings f = startFindings();
    const StartState state = f.state();
    ui::runLoadSteps({
        [&] {
            if (!f.settingsExposure.isEmpty())
                ui::msgBox(f.settingsExposure);
        },
        [&] { FRMRegScr->hide(); },
        [&] { TToday->hide(); },
        [&] {
            for (QPushButton* b : BB)
                b->setIcon(ui::picture(QStringLiteral("button.jpg")));
            FrameLogin->setIcon(ui::picture(QStringLiteral("button.jpg")));
        },
        [&] {
            // These texts are filled only when there is no connection. The later part of this
            // method keeps LC1 to LC4 visible in that state and hides them in the other states
            // that show the notice.
            if (state != StartState::NoConnection)
                return;
            LC1->setText(QStringLiteral("ODBC ERROR"));
            LC2->setText(startwords::NotConnected);
            LC3->setText(startwords::ErrorNumber + f.errorNumber);
            LC4->setText(f.errorText);
            LC2->setAlignment(Qt::AlignCenter);
            LC3->setAlignment(Qt::AlignCenter);
        },
        [&] {
            if (!f.superuserRole.isEmpty())
                ui::msgBox(db::guard::superuserWarning(f.superuserRole));
        },
        [&] {
            // The program writes its dates as dd/MM/yyyy whatever the desktop's settings.
            const QString today = startup::dateCheckText(Clock::today());
            TToday->setText(today);
            if (!startup::dateFitsMask(today))
                ui::msgBox(QStringLiteral("In Control Panel - Change Regional Settings Date Format to dd/mm/yyyy format"));
            TToday->hide();
        },
        [&] {
            // The entry is added only to an empty list, so running the checks again does not add a
            // second Login.
            if (LMenu->count() == 0)
                LMenu->addItem(QStringLiteral("Login"));
        },
        [&] {
            // A HospitalM without the version's row leaves the caption as it was.
            if (f.versionStored || !f.connected || !f.hospitalTable)
                FVer->setText(startup::versionText(f.storedVersion));
        },
    });

    // Kept for onUnload, which uses it to avoid waiting a second time for a server that did not
    // answer here.
    startState_ = state;
    if (state == StartState::Normal) {
        // Without a stored name the caption from the constructor stays. A new name changes the
        // width of the text, so the heading has to be placed again.
        if (f.hospitalName) {
            FHospitalName->setText(*f.hospitalName);
            placeHeading();
        }
        // A standby only reads: nothing is made or prepared there (its
        // primary's start makes what is missing, and the standby gets it from
        // there), and R is not opened again only to look for a writable
        // server that did not answer the start.
        if (f.standby)
            return;
        // Both steps may write to the database, which is why the return for a standby comes before
        // them. The index step speaks only when its notice is not empty, and the last box appears
        // only when a standby is awaited and does not answer.
        ui::runLoadSteps({ui::onR([&](db::Connection& r) {
                              // A database made before the search indexes existed gets them here,
                              // and one that lost them gets them back; what cannot be made is said.
                              if (const QString notice = schema::indexFailureNotice(schema::ensureIndexes(r));
                                  !notice.isEmpty())
                                  ui::msgBox(notice);
                          }),
                          ui::onR([&](db::Connection& r) {
                              // ... and, on PostgreSQL, what stored queries run as.
                              db::guard::prepareForProgram(r);
                              // A standby that does not answer stops no start; each
                              // save waits for it, and the user is told so once, in
                              // the words --check says it.
                              if (const db::SynchronousStandby s = db::synchronousStandby(r); s.awaited && !s.answers)
                                  ui::msgBox(db::unansweredStandby(r.server(), s.names) + QLatin1Char(' ') +
                                             db::toReader(QStringLiteral("Tell the administrator to check the standby."),
                                                          QStringLiteral("Check the standby: is it running, and does it "
                                                                         "reach the primary?")));
                          })});
        return;
    }

    const bool noConnection = state == StartState::NoConnection;
    const bool newer = state == StartState::DatabaseNewer;
    // Everything is shown first and then taken away by state. A newer database keeps only the
    // remark, with its text changed to say that the program is the older one; no connection keeps
    // none of the three; the remaining states keep the remark together with the button that opens
    // the setup.
    LInitDatabase->show();
    BInitDatabase->show();
    LRemarkComment1->show();
    if (newer) {
        LRemarkComment1->setText(startwords::ProgramOlder);
        LInitDatabase->hide();
        BInitDatabase->hide();
    }
    for (QPushButton* b : topBar)
        b->hide();
    BMenu->hide();
    if (noConnection) {
        LInitDatabase->hide();
        BInitDatabase->hide();
        LRemarkComment1->hide();
        // The error text can wrap over several lines, so its label grows from 255 to 1000 twips.
        // Starting at 1920 it ends at 2920, well above the HELP and EXIT buttons at 3720.
        LC4->resize(LC4->width(), ui::px(1000));
    } else {
        for (QLabel* l : {LC1, LC2, LC3, LC4})
            l->hide();
    }
    BA2->setText(QStringLiteral("HELP"));
    BA3->setText(QStringLiteral("EXIT"));
    // The panel is centred on the screen and not on the window, because onLoad gives the window
    // its full size only after these checks. With the fallback of 15360 by 11520 twips and a panel
    // of 5655 by 4695, left is 7680 - 2827.5 = 4852.5 and top is 5760 - 2347.5 = 3412.5, both cut
    // to whole twips.
    const QSize screenTw = screen() ? screen()->geometry().size() * ui::TwipsPerPixel : QSize(15360, 11520);
    const float top = float(screenTw.height()) / 2 - float(ui::twips(FRMRegScr->height())) / 2;
    const float left = float(screenTw.width()) / 2 - float(ui::twips(FRMRegScr->width())) / 2;
    FRMRegScr->move(ui::px(int(left)), ui::px(int(top)));
    FRMRegScr->show();
    FRMRegScr->raise();
}

// The timer is stopped first so that no poll runs while a message box below is waiting. After that
// the database is tried once, and the logout is recorded only if it answered.
void Form1::onUnload()
{
    Timer1->stop();
    // Ended by a signal where the start found no database: the server that
    // did not answer the start is not waited for again on the way out.
    if (ui::endingOnSignal() && startState_ == StartState::NoConnection) {
        ui::msgBox(QStringLiteral("Database Not Available : TERMINATING"));
        return;
    }
    // Opening is tried on its own, apart from the logout, so that the user is told which of the
    // two failed: no database at all, or a database that did not take the update.
    db::Connection& r = db::D().R();
    try {
        r.open();
    } catch (const db::DbError&) {
        ui::msgBox(QStringLiteral("Database Not Available : TERMINATING"));
        return;
    }
    try {
        r.close();
        // The logout is recorded for the user of the last accepted login.
        login::recordLogout(Session::userId());
    } catch (const db::DbError&) {
        ui::msgBox(QStringLiteral("Cannot update usermaster : TERMINATING"));
    }
    // An error in the block above may have left the connection open, so it is closed here on
    // either path.
    if (r.isOpen())
        r.close();
}

// ---- layout ----

void Form1::resizeEvent(QResizeEvent* e)
{
    ui::Form::resizeEvent(e);
    applyLayout();
}

// Turns the computed layout, which is in twips, into pixel positions. Several of its values are
// optional: one that is absent leaves the widget's present position or size alone, so this can run
// again at each resize.
void Form1::applyLayout()
{
    const QSize screenPx = screen() ? screen()->geometry().size() : QSize(1024, 768);
    // The status bar is placed by the window's outer size, frame included.
    const QSize outer = frameGeometry().size();
    const layout::MainLayout l = layout::compute(screenPx.width() * ui::TwipsPerPixel, screenPx.height() * ui::TwipsPerPixel,
                                                 ui::twips(outer.width()), ui::twips(outer.height()));
    if (l.ruleY)
        Line8->setGeometry(ui::px(10), ui::px(*l.ruleY), ui::px(screenPx.width() * ui::TwipsPerPixel - 10), 2);
    const auto& tops = menus::topButtons();
    for (size_t k = 0; k < topBar.size(); ++k) {
        QPushButton* b = topBar[k];
        // topSize is used for the height here and for the width at the end of the loop, so a
        // button that gets it becomes square.
        if (l.topSize)
            b->resize(b->width(), ui::px(*l.topSize));
        // The cast relies on buildTopBar having put nothing but PictureButton objects into topBar.
        // A picture that could not be loaded is null and leaves the button as it was.
        ui::runLoadSteps({[&] {
            const QPixmap pm = ui::picture(QString::fromLatin1(tops[k].picture));
            if (!pm.isNull())
                static_cast<ui::PictureButton*>(b)->setPicture(pm);
        }});
        b->setText(QString::fromLatin1(tops[k].caption));
        if (l.topLeft[k])
            b->move(ui::px(*l.topLeft[k]), 0);
        if (l.topSize)
            b->resize(ui::px(*l.topSize), b->height());
    }
    // Left and top are applied separately, each keeping the other coordinate, because the layout
    // may give one of them without the other.
    for (size_t i = 0; i < BB.size(); ++i) {
        if (l.subLeft[i])
            BB[i]->move(ui::px(*l.subLeft[i]), BB[i]->y());
        if (l.subTop[i])
            BB[i]->move(BB[i]->x(), ui::px(*l.subTop[i]));
    }
    Fennelbay->setGeometry(Fennelbay->x(), ui::px(l.statusTop), ui::px(l.statusWidth), ui::px(layout::StatusBarHeight));
    LMessage->move(ui::px(l.messagesLeft), ui::px(l.messagesTop));
    // No screen opens over the top bar and the line under it.
    int menuBottom = 0;
    // The lowest edge among the top buttons and the line counts. QRect::bottom() is the last row
    // inside the rectangle, so a button at 0 that is 60 pixels high gives 59. The result is handed
    // on in screen coordinates.
    for (const QPushButton* b : topBar)
        menuBottom = std::max(menuBottom, b->geometry().bottom());
    if (l.ruleY)
        menuBottom = std::max(menuBottom, Line8->geometry().bottom());
    ui::setMenuBottom(this, mapToGlobal(QPoint(0, menuBottom)).y());
    // ... nor over the status row: the user, the clock and the messages stay in sight.
    ui::setStatusTop(this, Fennelbay->mapToGlobal(QPoint()).y());
    // This has to follow the moves above, since the heading is placed around the sub-menu column
    // at its new position.
    placeHeading();
}

// Measures the hospital's name in its own font and lets headingPlace find room for it beside the
// open column. It must run again whenever the name, the window's size or the shown sub-menu
// buttons change.
void Form1::placeHeading()
{
    // The column of the open group, if any: its shown buttons together.
    std::optional<layout::Area> open;
    QRect column;
    // isHidden() tells whether a button itself was hidden, even while the window is not yet on the
    // screen; isVisible() would be false for all of them then. The rectangles are united into one,
    // which stays empty when no group is open, and headingPlace then gets no column.
    for (const QPushButton* b : BB)
        if (!b->isHidden())
            column |= b->geometry();
    if (!column.isEmpty())
        open = layout::Area{ui::twips(column.x()), ui::twips(column.y()), ui::twips(column.width()),
                            ui::twips(column.height())};
    const int textWidth = ui::twips(FHospitalName->fontMetrics().horizontalAdvance(FHospitalName->text()) + 2);
    const layout::Area at = layout::headingPlace(textWidth, 735, ui::twips(width()), open);
    FHospitalName->setGeometry(ui::px(at.left), ui::px(at.top), ui::px(at.width), ui::px(at.height));
}

// ---- quick messages ----

void Form1::refreshMessages()
{
    // Runs at each tick of Timer1 and does nothing until somebody has logged in.
    const QString user = Session::userId();
    if (user.isEmpty())
        return;
    // A handler waiting in a message box may hold R open: leave it alone
    // and refresh at the next tick.
    if (db::D().R().isOpen())
        return;
    // The list is emptied before the read, and quickMessages returns its whole result before the
    // first item is made. A failed read therefore leaves no items, and the last branch hides the
    // list until a later tick succeeds.
    LMessage->clear();
    QElapsedTimer waited;
    waited.start();
    try {
        for (const messaging::QuickMessage& m : messaging::quickMessages(user)) {
            auto* item = new QListWidgetItem(m.item(), LMessage);
            // The message itself travels with its row, so that BDelAll can hand back exactly the
            // messages that were drawn. The items belong to the list, and clear() deletes them.
            item->setData(Qt::UserRole, QVariant::fromValue(m));
        }
    } catch (const db::DbError& e) {
        // Nobody clicked for the poll, so no box says its failure; one that
        // was said on the terminal to be waited for is said there to have
        // been given up, too.
        if (waited.elapsed() >= std::chrono::milliseconds(db::WaitNoticeAfter).count())
            ui::sayOnTerminal(QStringLiteral("The quick messages were not read, and are asked for again in %1 "
                                             "seconds: %2")
                                  .arg(Timer1->interval() / 1000)
                                  .arg(e.description()));
    }
    const int n = LMessage->count();
    if (n >= 2)
        LMessage->setCurrentRow(n - 1);
    // Messages show the list only while the user has not hidden it with BRead, and the current row
    // then ends at the first one. With no messages the list is hidden whatever the panel's state.
    if (n >= 1 && messagePanelOn_) {
        LMessage->setCurrentRow(0);
        LMessage->show();
        LMessage->raise();
    } else if (n == 0) {
        LMessage->hide();
    }
}

void Form1::sendMessageKey(int key)
{
    // Called for typed keys as well as for Enter, so a missing login or recipient is reported at
    // the first character and not after the whole message has been written. Only Enter goes on to
    // send.
    const QString user = Session::userId();
    if (user.isEmpty())
        ui::msgBox(QStringLiteral("Please Login to use Messaging"));
    if (MUser->currentText().isEmpty()) {
        ui::msgBox(QStringLiteral("Select the User First"));
        MUser->setFocus();
    }
    if (user.isEmpty() || MUser->currentText().isEmpty() || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return;
    const QString to = rt::trimBlanks(MUser->currentText());
    // The list was filled at login: its user may have been retired since.
    messaging::Recipient check = messaging::Recipient::NotAUser;
    // check starts as NotAUser, and a false from runHandler ends the call before it is looked at,
    // so a failed query is not reported as an unknown user.
    if (!ui::runHandler([&] { check = messaging::checkRecipient(to); }))
        return;
    if (check == messaging::Recipient::NotAUser) {
        ui::msgBox(QStringLiteral("Select the User First"));
        MUser->setFocus();
        return;
    }
    if (check == messaging::Recipient::TooLong) {
        ui::msgBox(QStringLiteral("%1 cannot receive quick messages: a recipient's name may have at most %2 characters.")
                       .arg(to)
                       .arg(messaging::RecipientWidth));
        return;
    }
    // The text is cleared and the box hidden only after the message was sent; after a failure what
    // was typed stays there for another try.
    const bool sent = ui::runHandler([&] { messaging::sendQuickMessage(user, to, MMessage->text()); });
    if (!sent)
        return;
    MMessage->clear();
    MMessage->hide();
    Label23->hide();
    Bto->setFocus();
}

// ---- keys ----

bool Form1::eventFilter(QObject* o, QEvent* e)
{
    // Returning true consumes the key, and false lets the widget handle it. Keys that none of the
    // branches return for go on to the base class at the end.
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = ui::isEnter(k);
        if (o == Login && enter) {
            Password->setFocus();
            return true;
        }
        if (o == Password && enter) {
            // Going through the button's click gives Enter the same path as the mouse, and a
            // disabled button ignores it.
            FrameLogin->click();
            return true;
        }
        if (o == MMessage) {
            // Keys that type nothing (Shift, Tab, arrows) are not key presses of the box.
            if (enter || k->key() == Qt::Key_Backspace || !k->text().isEmpty())
                sendMessageKey(k->key());
            // Ordinary keys are passed on after the check, so the character still reaches the box;
            // Enter is consumed because it has already been used for sending.
            return enter;
        }
        if (o == LMenu || o == LMenu->view()) {
            // Escape works from the open list as well as from the closed box: it puts both away
            // and returns the focus to the button that opens the fast menu.
            if (k->key() == Qt::Key_Escape) {
                LMenu->hidePopup();
                LMenu->hide();
                LMenuName->hide();
                BMenu->setFocus();
                return true;
            }
            if (enter) {
                // In the open list the highlighted row is not yet the combo box's current entry,
                // and consuming Enter keeps the box from taking it over itself. It is therefore
                // copied before chooseFastMenu runs.
                if (o == LMenu->view())
                    LMenu->setCurrentIndex(LMenu->view()->currentIndex().row());
                chooseFastMenu();
                return true;
            }
        }
    } else if (o == BMenu && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        // The caption is bold while the button has the focus. The event is not consumed, so the
        // button still handles the focus change itself.
        QFont f = BMenu->font();
        f.setBold(e->type() == QEvent::FocusIn);
        BMenu->setFont(f);
    }
    return ui::Form::eventFilter(o, e);
}

}  // namespace shell
