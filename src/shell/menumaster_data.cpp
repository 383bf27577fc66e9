#include "shell/menumaster_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace shell {

namespace {

// The catalogue's rows of a name as the list showed them: one listing for
// each time it was listed, told apart from the name's other rows by its
// remarks (which the list keeps, not shows), so the rows pair off one to
// one: a listing another workstation added meanwhile stays, one it removed
// meanwhile stays removed.
db::ShownSave listedSave(const QString& name, const QStringList& listed)
{
    const QString trimmed = rt::trimBlanks(name);
    db::ShownSave save;
    save.table = &schema::table(QStringLiteral("MenuM"));
    save.variant = db::Replace::MarkFInsert;
    save.where = QStringLiteral("trim(Name) = ?");
    save.whereParams = {trimmed};
    save.rules.key = {QStringLiteral("Name")};
    save.rules.uniqueKey = false;
    save.rules.compared = {QStringLiteral("Remarks")};
    save.rules.nameOf = [](const db::Row& r) { return QStringLiteral("the right name %1").arg(db::cellText(r.value(QStringLiteral("Name")))); };
    save.what = QStringLiteral("the right name %1").arg(trimmed);
    save.reload = QStringLiteral("the list now shows the catalogue as it is");
    for (int i = 0; i < listed.size(); ++i) {
        const db::Row row{{QStringLiteral("Name"), trimmed}, {QStringLiteral("Remarks"), listed[i]}};
        save.shown << db::ShownRow{row};
        save.edited << db::EditedRow{row, i};
    }
    return save;
}

}  // namespace

void addRightName(db::Connection& c, const QString& typedName, const QString& remarks, const QStringList& listed)
{
    // A right is known by its name without blanks around it, as the login
    // and every check of a right compare it.
    const QString name = rt::trimBlanks(typedName);
    db::ShownSave save = listedSave(name, listed);
    const QString typed = rt::trimBlanks(remarks);
    // The listings another workstation added since the list was loaded
    // (the rows this desk did not list): the same name added there with
    // the same remarks is this listing, added once; with other remarks,
    // saving would leave one of the two remarks unsaid.
    bool add = true;
    save.check = [&](db::Connection&, const QList<db::MergedRow>& merged, const QList<db::Row>&) {
        QStringList since;
        for (const db::MergedRow& m : merged)
            if (!m.mine)
                since << rt::trimBlanks(db::cellText(m.row.value(QStringLiteral("Remarks"))));
        if (since.isEmpty())
            return QString();
        if (since.contains(typed)) {
            add = false;
            return QString();
        }
        const QString other = since.first();
        throw db::ChangedElsewhere(
            save.what,
            {QStringLiteral("%1: none on this screen, listed now %2")
                 .arg(save.what, other.isEmpty() ? QStringLiteral("with no remarks")
                                                 : QStringLiteral("with the remarks \"%1\"").arg(other))},
            save.reload);
    };
    db::SaveTransaction tx(c, {save.table->name});
    db::writeAsShown(c, save);
    if (add)
        db::insertRow(c, *save.table,
                      db::Row{{QStringLiteral("Active"), QStringLiteral("T")},
                              {QStringLiteral("Code"), QStringLiteral("INS")},
                              {QStringLiteral("ICode"), 1},
                              {QStringLiteral("Name"), name},
                              {QStringLiteral("BVisible"), QStringLiteral("T")},
                              {QStringLiteral("BEnable"), QStringLiteral("T")},
                              {QStringLiteral("Remarks"), remarks},
                              {QStringLiteral("DateUp"), Clock::today()}});
    tx.commit();
}

void removeRightName(db::Connection& c, const QString& name, const QStringList& listed)
{
    db::ShownSave save = listedSave(name, listed);
    save.edited.clear();
    db::saveAsShown(c, save);
}

}  // namespace shell
