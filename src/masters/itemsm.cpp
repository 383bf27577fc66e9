/*
 * Shows one store item at a time: a name picked in the list brings the stored item into the boxes,
 * and a save hands the texts of the boxes on together with the item as it was loaded. loadedName_
 * and loaded_ carry that memory from loadItem to save, and a reset forgets both before it fills
 * the lists again. A save that succeeds ends in that reset, while one that fails leaves the typed
 * texts in place. Two small frames, hidden until asked for, add a unit or a category and refill
 * the matching list. The stock label follows the purchase and issue boxes through their change
 * signals.
 */
#include "masters/itemsm.h"

#include "common/characters.h"
#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/names.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/itemsm_data.h"
#include "masters/numbers.h"
#include "masters/stockitems.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


namespace masters {

namespace {

using ui::isEnter;

// A key that types into a box (a character or Backspace), not one that moves.
bool typesText(const QKeyEvent* k)
{
    // Arrow keys carry no text and Enter carries a control character, so neither counts as typing;
    // "a" and a space do.
    return k->key() == Qt::Key_Backspace || (!k->text().isEmpty() && k->text()[0].isPrint());
}

}  // namespace

ItemsM::ItemsM() : ui::Form(QStringLiteral("ItemsM"))
{
    setWindowTitle(QStringLiteral("Stores Master"));
    setTwipsSize(9480, 3840);

    // The boxes take free text as well as a pick: NoInsert keeps Enter from adding the text to the
    // list, and without a completer Qt does not finish a name by itself. The event filter has to
    // sit on the combo box, because eventFilter compares against these pointers.
    auto combo = [&](int left, int top, int width, const QString& name, int maxLength) {
        auto* c = placed<QComboBox>(left, top, width, 315, name);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
        c->lineEdit()->setMaxLength(maxLength);
        c->installEventFilter(this);
        return c;
    };
    auto box = [&](int left, int top, int width, const QString& name, int maxLength, bool right) {
        auto* b = placed<QLineEdit>(left, top, width, 315, name);
        // A maxLength of 0 leaves Qt's own limit in place, as for FIssue.
        if (maxLength)
            b->setMaxLength(maxLength);
        if (right)
            b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return b;
    };

    label(QStringLiteral("Label1"), QStringLiteral("Item Name  "), 240, 300, 1300);
    FName = combo(1560, 240, 4500, QStringLiteral("FName"), 40);
    label(QStringLiteral("Label2"), QStringLiteral("Batch No."), 240, 720, 1300);
    FBatchNo = box(1560, 660, 2160, QStringLiteral("FBatchNo"), 40, false);
    label(QStringLiteral("Label3"), QStringLiteral("Units"), 240, 1140, 1300);
    FUnits = combo(1560, 1080, 1680, QStringLiteral("FUnits"), 10);
    BUnitAdd = placed<QPushButton>(3300, 1080, 420, 315, QStringLiteral("BUnitAdd"), QStringLiteral("<A"));
    label(QStringLiteral("Label4"), QStringLiteral("Expiry"), 3840, 720, 960);
    FExpiry = placed<QLineEdit>(4860, 660, 1200, 315, QStringLiteral("FExpiry"));
    // With this mask the box's text keeps its two slashes even when no digit is filled in, so an
    // emptied date reads as "//" and not as an empty text.
    FExpiry->setInputMask(QStringLiteral("99/99/9999;_"));
    label(QStringLiteral("Label5"), QStringLiteral("Category"), 3840, 1140, 960);
    FCategory = combo(4860, 1080, 1200, QStringLiteral("FCategory"), 10);
    BCategoryAdd = placed<QPushButton>(6120, 1080, 420, 315, QStringLiteral("BCategoryAdd"), QStringLiteral("<A"));
    label(QStringLiteral("Label6"), QStringLiteral("Selling Rate"), 240, 1560, 1300);
    FSPrice = box(1560, 1500, 1200, QStringLiteral("FSPrice"), 8, true);
    label(QStringLiteral("Label7"), QStringLiteral("Pur. Rate"), 3840, 1560, 960);
    FPPrice = box(4860, 1500, 1200, QStringLiteral("FPPrice"), 8, true);
    label(QStringLiteral("Label8"), QStringLiteral("Purchase"), 240, 1980, 1300);
    FPurchase = box(1560, 1920, 1200, QStringLiteral("FPurchase"), 8, false);
    label(QStringLiteral("Label9"), QStringLiteral("Issue"), 3840, 1980, 960);
    FIssue = box(4860, 1920, 1200, QStringLiteral("FIssue"), 0, true);
    FStock = label(QStringLiteral("FStock"), QStringLiteral("Stock on Hand : 0"), 240, 2400, 4000);

    BSave = placed<QPushButton>(1560, 2940, 1200, 420, QStringLiteral("BSave"), QStringLiteral("&Save"));
    BRefresh = placed<QPushButton>(2880, 2940, 1200, 420, QStringLiteral("BRefresh"), QStringLiteral("&Clear"));
    BExit = placed<QPushButton>(4200, 2940, 1200, 420, QStringLiteral("BExit"), QStringLiteral("E&xit"));

    // The label and the editor are children of the frame, so hiding or showing the frame takes
    // both along. The editor comes back through the reference parameter, which sets FFUnits or
    // FFCategory; both must be set before pairCaptions uses them.
    auto frame = [&](int top, const QString& name, const QString& labelName, const QString& caption, const QString& boxName,
                     QLineEdit*& editor) {
        auto* f = placed<QFrame>(6720, top, 2520, 900, name);
        f->setFrameShape(QFrame::Box);
        auto* l = controlIn<QLabel>(f, labelName, caption);
        ui::setTwipsGeometry(l, 120, 120, 2280, 255);
        editor = controlIn<QLineEdit>(f, boxName);
        ui::setTwipsGeometry(editor, 120, 420, 2280, 315);
        editor->installEventFilter(this);
        f->hide();
        return f;
    };
    FrameUnits = frame(240, QStringLiteral("FrameUnits"), QStringLiteral("Label10"), QStringLiteral("New Unit"),
                       QStringLiteral("FFUnits"), FFUnits);
    FrameCategory = frame(1260, QStringLiteral("FrameCategory"), QStringLiteral("Label11"), QStringLiteral("New Category"),
                          QStringLiteral("FFCategory"), FFCategory);
    pairCaptions({{"Label1", FName}, {"Label2", FBatchNo}, {"Label3", FUnits}, {"Label4", FExpiry}, {"Label5", FCategory},
                  {"Label6", FSPrice}, {"Label7", FPPrice}, {"Label8", FPurchase}, {"Label9", FIssue},
                  {"Label10", FFUnits}, {"Label11", FFCategory}});

    // The tab order differs from the order of creation: Exit comes before Clear, and the two add
    // buttons come last.
    const QList<QWidget*> order{FName,   FBatchNo, FUnits, FExpiry, FCategory, FSPrice,
                                FPPrice, FPurchase, FIssue,  BSave,   BExit,     BRefresh, BUnitAdd, BCategoryAdd};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Only the filter's focus branch does something for these two boxes; it selects the price so
    // that typing replaces it.
    for (QLineEdit* b : {FSPrice, FPPrice})
        b->installEventFilter(this);

    // Only a pick from the list loads an item: a name typed and left is the
    // name a save writes, the boxes staying as they are.
    ui::onPick(FName, [this] { loadItem(); }, ui::ArrowSteps::Pick);
    // textChanged also fires for texts set by code, so loading or resetting an item runs showStock
    // as well, once for each of the two boxes whose text really changes.
    connect(FPurchase, &QLineEdit::textChanged, this, [this] { showStock(true); });
    connect(FIssue, &QLineEdit::textChanged, this, [this] { showStock(true); });
    // The frame stays open until a name is added, an empty one is entered or the form is reset.
    connect(BUnitAdd, &QPushButton::clicked, this, [this] {
        FrameUnits->show();
        FFUnits->setFocus();
    });
    connect(BCategoryAdd, &QPushButton::clicked, this, [this] {
        FrameCategory->show();
        FFCategory->setFocus();
    });
    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BRefresh, &QPushButton::clicked, this, [this] { clear(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
}

// Returning true swallows the key before the control sees it; returning false lets the control
// handle it as usual.
bool ItemsM::eventFilter(QObject* o, QEvent* e)
{
    // The selection is queued because the focus event has not reached the box yet: a selection
    // made right here could be undone by the box's own handling of the focus or of the mouse
    // click.
    if (e->type() == QEvent::FocusIn && (o == FSPrice || o == FPPrice)) {
        // Select after the box has taken the focus, whatever placed the cursor.
        QMetaObject::invokeMethod(static_cast<QLineEdit*>(o), &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return ui::Form::eventFilter(o, e);
    const auto* k = static_cast<const QKeyEvent*>(e);
    if (o == FFUnits || o == FFCategory) {
        if (!isEnter(k))
            return false;
        // Enter is the one way to add the name, as the frames have no button of their own.
        o == FFUnits ? addUnit() : addCategory();
        return true;
    }
    if (o == FName || o == FUnits || o == FCategory) {
        // Enter works like Tab in these boxes. It is consumed here, so the combo box does not act
        // on it too.
        if (isEnter(k)) {
            focusNextChild();
            return true;
        }
        // A unit or category box steps on to the next entry of its list after
        // each key it takes.
        if ((o == FUnits || o == FCategory) && typesText(k))
            ui::sendKeys(QStringLiteral("{DOWN}"));
    }
    return false;
}

// The pictures and the first reset are separate load steps, and the focus is set after both, once
// the lists have been filled.
void ItemsM::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BRefresh, BSave, BExit});
            for (QPushButton* b : {BUnitAdd, BCategoryAdd})
                b->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
        },
        [&] { resetNow(); },
    });
    FName->setFocus();
}

void ItemsM::ResetItemsForm()
{
    ui::runHandler([&] { resetNow(); });
}

// The boxes are blanked before the database is opened, so a failed read leaves an empty form with
// no loaded item instead of a half-reset one.
void ItemsM::resetNow()
{
    // These two are cleared together. If loaded_ stayed behind, a later save could be compared
    // with an item that is no longer on the screen.
    loadedName_.clear();
    loaded_.reset();
    FName->clear();
    FName->clearEditText();
    FBatchNo->clear();
    FExpiry->setText(rt::dateText(Clock::today()));
    FUnits->clear();
    FUnits->clearEditText();
    FCategory->clear();
    FCategory->clearEditText();
    FPPrice->setText(QStringLiteral("0.00"));
    FSPrice->setText(QStringLiteral("0.00"));
    FPurchase->setText(QStringLiteral("0"));
    FIssue->setText(QStringLiteral("0"));
    FrameCategory->hide();
    FrameUnits->hide();

    // One opened connection serves all three lists.
    db::OpenScope r(db::D().R());
    FName->addItems(items::itemNames(*r, db::Listed::Sorted));
    // Qt makes the first entry current when entries are added to an empty combo box. Without the
    // -1 and the cleared text, the form would open with the first item's name in the box as if it
    // had been chosen. The same holds for the two lists below.
    FName->setCurrentIndex(-1);
    FName->clearEditText();
    FUnits->addItems(items::lookupNames(*r, items::Lookup::Units));
    FUnits->setCurrentIndex(-1);
    FUnits->clearEditText();
    FCategory->addItems(items::lookupNames(*r, items::Lookup::Category));
    FCategory->setCurrentIndex(-1);
    FCategory->clearEditText();
}

// Stock on hand is purchase less issue, worked out from the texts in the boxes and not from the
// database. With 10 and 4 the label reads "Stock on Hand : 6", or "Stock on Hand :6" when
// blankAfterColon is false.
void ItemsM::showStock(bool blankAfterColon)
{
    const std::optional<double> purchase = numberIn(FPurchase->text());
    const std::optional<double> issue = numberIn(FIssue->text());
    if (!purchase || !issue)
        return;  // a number too large to read: the label keeps its last value
    // The result is not held at zero: 4 purchased and 10 issued show -6.
    const double onHand = *purchase - *issue;
    FStock->setText((blankAfterColon ? QStringLiteral("Stock on Hand : ") : QStringLiteral("Stock on Hand :")) +
                    rt::plainNumber(onHand));
}

// When no stored item has the name, the boxes, loadedName_ and loaded_ all stay as they were.
void ItemsM::loadItem()
{
    const QString name = FName->currentText();
    ui::runOnR([&](db::Connection& r) {
        const std::optional<items::Item> item = items::storedItem(r, name);
        if (!item)
            return;
        FBatchNo->setText(item->batchNo);
        FSPrice->setText(rt::plainNumber(item->sellingPrice));
        FPPrice->setText(rt::plainNumber(item->purchasePrice));
        FPurchase->setText(rt::plainNumber(item->stock));
        FIssue->setText(rt::plainNumber(item->issue));
        // An item without a valid expiry date empties the box, so the date of the item shown
        // before does not stay behind.
        FExpiry->setText(item->expiry.isValid() ? rt::dateText(item->expiry) : QString());
        FUnits->setEditText(item->units);
        FCategory->setEditText(item->category);
        // The name and the item are remembered together, after the boxes are filled; save relies
        // on the two belonging to the same item. The stock label is written last, over what the
        // change signals of the two boxes put there.
        loadedName_ = name;
        loaded_ = item;
        showStock(false);
    });
}

namespace {

const QString StoresRight = QStringLiteral("Stores Master");

// The user who saves may not be the one who opened the form.
bool mayWrite()
{
    return ui::rightAssigned(StoresRight);
}

}  // namespace

// Returns true only after the item was written and the form reset. The right is checked first,
// before any box is read.
bool ItemsM::save()
{
    if (!mayWrite())
        return false;
    // The boxes go over as raw texts; items::saveItem judges them and answers with a message when
    // it refuses.
    const items::ItemEntry typed{FName->currentText(), FBatchNo->text(),    FSPrice->text(),
                                 FPPrice->text(),      FPurchase->text(),   FIssue->text(),
                                 FExpiry->text(),      FUnits->currentText(), FCategory->currentText()};
    // The loaded item is known by its name without blanks around it, as the
    // save finds it: a blank typed after a picked name is still that item,
    // never one typed over it (which would count its issues again).
    const std::optional<items::Item> loaded =
        rt::trimBlanks(typed.name) == rt::trimBlanks(loadedName_) ? loaded_ : std::nullopt;
    // These are the names as of the last time the list was filled, which can differ from what the
    // database holds by now.
    QStringList listed;
    for (int i = 0; i < FName->count(); ++i)
        listed << FName->itemText(i);
    // There are two ways to fail. A message in refusal comes from a call that ran to its end, so
    // it must be tested apart from saved, which tells whether the call itself went through.
    QString refusal;
    const bool saved = ui::runOnR([&](db::Connection& r) {
        refusal = items::saveItem(r, typed, loaded, rt::timeText(Clock::time()), Session::userId(), Clock::today(),
                                  &listed);
    });
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        return false;  // the boxes keep what was typed
    }
    if (!saved) {
        // Refused: the name list offers the items as they stand now (one
        // another desk added meanwhile, to pick), the boxes what was typed.
        relistNames();
        return false;
    }
    // The click runs clear() at once, which forgets the loaded item and reads the lists again, so
    // an item just added can be picked.
    BRefresh->click();
    FName->setFocus();
    return true;
}

// Refills the name list without touching the other boxes, loadedName_ or loaded_, so a second save
// still compares with the item as it was first loaded.
void ItemsM::relistNames()
{
    // Kept aside because clearing and refilling the list overwrites the text in the box.
    const QString typed = FName->currentText();
    // Blocked until the end of the method, so that the changes of entry while the list is rebuilt
    // are not announced as picks.
    const QSignalBlocker block(FName);
    // Read with errors ignored: the refusal is what the user is told.
    ui::runLoadSteps({ui::onR([&](db::Connection& r) {
        // Read before the list is cleared, so a failed read leaves the old names in place.
        const QStringList names = items::itemNames(r, db::Listed::Sorted);
        FName->clear();
        FName->addItems(names);
    })});
    FName->setCurrentIndex(-1);
    FName->setEditText(typed);
}

void ItemsM::clear()
{
    ResetItemsForm();
    FName->setFocus();
}

bool ItemsM::addUnit()
{
    return addLookup(true);
}

bool ItemsM::addCategory()
{
    return addLookup(false);
}

// Shared by both frames; units chooses the editor, frame, list and lookup that belong together.
// Returns true only when the name was added.
bool ItemsM::addLookup(bool units)
{
    QLineEdit* editor = units ? FFUnits : FFCategory;
    QFrame* frame = units ? FrameUnits : FrameCategory;
    QComboBox* list = units ? FUnits : FCategory;
    const QString name = editor->text();
    // Enter on an empty editor also serves to put the frame away, after the message.
    if (name.isEmpty()) {
        ui::msgBox(units ? QStringLiteral("Units Cannot be Blank") : QStringLiteral("Category Cannot be Blank"));
        frame->hide();
        return false;
    }
    // Here the frame stays open with its text, so the name can be shortened and entered again.
    if (rt::characterCount(name) > items::LookupNameWidth) {
        ui::msgBox(QStringLiteral("%1 can hold at most %2 characters. Nothing was added.")
                       .arg(units ? QStringLiteral("A unit") : QStringLiteral("A category"))
                       .arg(items::LookupNameWidth));
        return false;
    }
    if (!mayWrite())
        return false;
    const items::Lookup which = units ? items::Lookup::Units : items::Lookup::Category;
    const bool added = ui::runOnR([&](db::Connection& r) {
        items::addLookupName(r, which, name);
        // Read again after the insert, so the list includes the new name. The box ends up empty:
        // the new entry is not chosen for the item, and a unit or category typed earlier has to be
        // entered again.
        const QStringList names = items::lookupNames(r, which);
        list->clear();
        list->clearEditText();
        list->addItems(names);
        list->setCurrentIndex(-1);
        list->clearEditText();
    });
    if (!added)
        return false;  // the frame stays open to try again
    ui::msgBox((units ? QStringLiteral("Added New Unit by Name :") : QStringLiteral("Added New Category by Name :")) + name);
    frame->hide();
    return true;
}

}  // namespace masters
