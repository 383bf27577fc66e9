#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "shell/startcheck.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QTimer;

namespace shell {

// The main window: start-up checks, the top bar with its seven groups of
// sub-menu buttons, the fast menu, the login box, the status bar with the
// quick-message bar, and the notice shown when the database is not ready.
class Form1 : public ui::Form {
    Q_OBJECT
public:
    Form1();

    // The state the start-up checks ended in.
    using StartState = shell::StartState;
    StartState startState() const { return startState_; }

    // Heading and top bar.
    QLabel* FHospitalName;
    QLabel* Label9;
    QFrame* Line8;
    QPushButton* MBLogin;
    QPushButton* MBAppointment;
    QPushButton* MBRegistration;
    QPushButton* MBOutPatient;
    QPushButton* MBInPatient;
    QPushButton* MBService;
    QPushButton* MBMaster;
    QPushButton* MBSystemTools;
    QPushButton* MBreporter;
    QPushButton* MBAdvanced;
    QPushButton* MBExit;
    QPushButton* MBContact;
    std::array<QPushButton*, 12> topBar{};  // the twelve, in bar order
    std::array<QPushButton*, 70> BB{};      // the sub-menu buttons

    // Fast menu.
    QLabel* LMenuName;
    QComboBox* LMenu;

    // Status bar.
    QFrame* Fennelbay;
    QLabel* FVer;
    QPushButton* BMenu;
    QLabel* Label23;
    QLineEdit* UserID;
    QLineEdit* MMessage;
    QLabel* LLogTime;
    QPushButton* Bto;
    QComboBox* MUser;
    QPushButton* BRead;
    QPushButton* BDelAll;
    QListWidget* LMessage;
    QTimer* Timer1;

    // Date check.
    QLineEdit* TToday;

    // Start-up notice.
    QFrame* FRMRegScr;
    QFrame* NoticeBackground;
    QLabel* LC1;
    QLabel* LC2;
    QLabel* LC3;
    QLabel* LC4;
    QLabel* LRemarkComment1;
    QLabel* LInitDatabase;
    QPushButton* BInitDatabase;
    QPushButton* BA2;
    QPushButton* BA3;

    // Login box and banner.
    QLabel* LLogin;
    QLineEdit* Login;
    QLabel* LPassword;
    QLineEdit* Password;
    QFrame* S1;
    QLabel* SL1;
    QPushButton* FrameLogin;

    bool messagePanelOn() const { return messagePanelOn_; }

    // What the menus do.
    void hideSubMenus();
    void openGroup(int group);
    void pressSubMenu(int index);  // BB(index) clicked
    void openLoginBox();           // MBLogin
    void runLogin();               // FrameLogin
    void openFastMenu();           // BMenu
    void chooseFastMenu();         // Enter in LMenu
    void refreshMessages();        // one Timer1 tick
    void applyLayout();            // the resize rule, for the screen's size
    void placeHeading();           // the hospital's name, clear of an open group

    // Opens a page file with the desktop's viewer, true when one took it;
    // tests replace it.
    static std::function<bool(const QString& path)>& pageOpener();
    // Where a help or contact page lies: beside the program.
    static QString pagePath(const QString& page);
    // Opens the help or contact page, or says why it cannot (missing, empty,
    // or no program to show it).
    static void openPage(const QString& page);
    // Whether a page file shows any text in a browser.
    static bool pageHasText(const QString& path);

    // Configuration lookups that any form may call.
    static QString RSystemString(const QString& key);
    static int RSystemNumeric(const QString& key);
    static QString RSystemQuery(const QString& key);

protected:
    void onLoad() override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildTopBar();
    void buildStatusBar();
    void buildNotice();
    void buildLoginBox();
    void loadStep();
    void startupChecks();
    void animateBanner();
    // After a login: while the database holds no hospital's name, a user
    // who may enter it is offered "Hospital Details".
    void offerHospitalDetails();
    void showLoginBox(bool visible);
    void sendMessageKey(int key);
    void addToFastMenu(const QString& name);
    // The shown buttons of the open group, on the desktop; empty when none.
    QRect openColumn() const;
    // Brings the open column in front of every open screen: the screens it
    // crosses step aside until it closes.
    void bringColumnForward();
    void bringScreensBack();

    bool messagePanelOn_ = true;
    std::vector<QPointer<QWidget>> behindColumn_;
    StartState startState_ = StartState::Normal;
};

}  // namespace shell
