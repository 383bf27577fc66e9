#include "shell/menumaster_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/shownsave.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace shell {

namespace {

// The catalogue's rows of a name as the list showed them: the name, once
// for each time it was listed. Each listing is one row, told apart from
// the name's other rows by nothing the screen shows, so the rows pair off
// one to one: a listing another workstation added meanwhile stays, one it
// removed meanwhile stays removed.
db::ShownSave listedSave(const QString& name, int listed)
{
    const QString trimmed = rt::trimBlanks(name);
    db::ShownSave save;
    save.table = &schema::table(QStringLiteral("MenuM"));
    save.variant = db::Replace::MarkFInsert;
    save.where = QStringLiteral("trim(Name) = ?");
    save.whereParams = {trimmed};
    save.rules.key = {QStringLiteral("Name")};
    save.rules.uniqueKey = false;
    save.rules.nameOf = [](const db::Row& r) { return QStringLiteral("the right name %1").arg(db::cellText(r.value(QStringLiteral("Name")))); };
    save.what = QStringLiteral("the right name %1").arg(trimmed);
    save.reload = QStringLiteral("the list now shows the catalogue as it is");
    for (int i = 0; i < listed; ++i) {
        save.shown << db::ShownRow{{{QStringLiteral("Name"), trimmed}}};
        save.edited << db::EditedRow{{{QStringLiteral("Name"), trimmed}}, i};
    }
    return save;
}

}  // namespace

void addRightName(db::Connection& c, const QString& typedName, const QString& remarks, int listed)
{
    // A right is known by its name without blanks around it, as the login
    // and every check of a right compare it.
    const QString name = rt::trimBlanks(typedName);
    db::ShownSave save = listedSave(name, listed);
    const int added = int(save.edited.size());
    save.edited << db::EditedRow{{{QStringLiteral("Name"), name}}, -1};
    save.complete = [&](db::Row& row, const db::MergedRow& m, int) {
        if (m.edited != added)
            return;  // a listing as it stands
        row = db::Row{{QStringLiteral("Active"), QStringLiteral("T")},
                      {QStringLiteral("Code"), QStringLiteral("INS")},
                      {QStringLiteral("ICode"), 1},
                      {QStringLiteral("Name"), name},
                      {QStringLiteral("BVisible"), QStringLiteral("T")},
                      {QStringLiteral("BEnable"), QStringLiteral("T")},
                      {QStringLiteral("Remarks"), remarks},
                      {QStringLiteral("DateUp"), Clock::today()}};
    };
    // The same name added on another workstation meanwhile is this listing
    // too (the list shows names alone); when that workstation's remark is
    // another, saving would leave one of the two remarks unsaid.
    save.check = [&](db::Connection&, const QList<db::MergedRow>&, const QList<db::Row>& now) {
        if (now.size() <= listed)
            return QString();
        QString other;
        for (const db::Row& r : now) {
            const QString stored = rt::trimBlanks(db::cellText(r.value(QStringLiteral("Remarks"))));
            if (stored == rt::trimBlanks(remarks))
                return QString();
            other = stored;
        }
        throw db::ChangedElsewhere(
            save.what,
            {QStringLiteral("%1: none on this screen, listed now %2")
                 .arg(save.what, other.isEmpty() ? QStringLiteral("with no remarks")
                                                 : QStringLiteral("with the remarks \"%1\"").arg(other))},
            save.reload);
    };
    db::saveAsShown(c, save);
}

void removeRightName(db::Connection& c, const QString& name, int listed)
{
    db::ShownSave save = listedSave(name, listed);
    save.edited.clear();
    db::saveAsShown(c, save);
}

}  // namespace shell
