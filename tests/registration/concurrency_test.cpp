// Registrations saved at once from several workstations: every patient gets
// his own number, with his special-field row, and no half-written save stays.
#include "support/schemadb.h"

#include "common/db/dataenv.h"

#include <QProcess>

#include <memory>
#include <vector>

namespace {

class Concurrent : public tst::SchemaDbTest {};

TEST_P(Concurrent, EightWorkstationsRegisterFourHundredPatients)
{
    // Each save reads its right from the database.
    tst::logIn(QStringLiteral("taker"), {QStringLiteral("Patient Registration")});
    db::D().R().disconnect();
    std::vector<std::unique_ptr<QProcess>> takers;
    for (int i = 0; i < 8; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(REGISTRATION_TAKER), {connectionString(), QStringLiteral("50")});
        takers.push_back(std::move(p));
    }
    for (auto& p : takers) {
        ASSERT_TRUE(p->waitForFinished(280000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);  // a save that could not get its lock in time says so
    }
    db::OpenScope r(db::D().R());
    db::Recordset rs = r->execute(QStringLiteral(
        "select count(*), count(distinct Icode), min(Icode), max(Icode) from RegM where Active = 'T'"));
    EXPECT_EQ(rs.number(0), 400);
    EXPECT_EQ(rs.number(1), 400);
    EXPECT_EQ(rs.number(2), 1002);
    EXPECT_EQ(rs.number(3), 1401);
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from RegM where Active not in ('T', 'S')")).number(0), 0);

    rs = r->execute(QStringLiteral("select count(*), count(distinct RFIcode) from RegSpecialD where Active = 'T' "
                                   "and RFIcode in (select Icode from RegM where Active = 'T')"));
    EXPECT_EQ(rs.number(0), 400);
    EXPECT_EQ(rs.number(1), 400);
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from RegSpecialD where Active <> 'T'")).number(0), 0);
    // Each patient's special row is the one his own save wrote.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from RegM m, RegSpecialD s where m.Active = 'T' and "
                                        "s.RFIcode = m.Icode and m.Name not like 'Taker ' || trim(s.FSpecial1) || ' %'"))
                  .number(0),
              0);
}

TEST_ON_BOTH_ENGINES(Concurrent);

}  // namespace
