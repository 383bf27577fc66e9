#include "support/seeds.h"

#include "support/schemadb.h"

#include <QStringList>

#include <utility>

namespace tst {

void patient(const Patient& p)
{
    QStringList columns{QStringLiteral("Active"), QStringLiteral("Code"), QStringLiteral("Icode"),
                        QStringLiteral("Name")};
    QVariantList values{p.active, p.code, p.icode, p.name};
    using Column = std::optional<QVariant> Patient::*;
    static const std::pair<const char*, Column> optional[] = {
        {"DOB", &Patient::dob},         {"TOB", &Patient::tob},           {"Sex", &Patient::sex},
        {"Add1", &Patient::add1},       {"Add2", &Patient::add2},         {"city", &Patient::city},
        {"pin", &Patient::pin},         {"phone", &Patient::phone},       {"Company", &Patient::company},
        {"Ward", &Patient::ward},       {"Ailgment", &Patient::ailment},  {"Status", &Patient::status},
        {"MotherID", &Patient::mother},
    };
    for (const auto& [column, member] : optional) {
        if (const std::optional<QVariant>& value = p.*member) {
            columns << QString::fromLatin1(column);
            values << *value;
        }
    }
    const QStringList marks(columns.size(), QStringLiteral("?"));
    const QString list = QStringLiteral(", ");
    exec(QStringLiteral("insert into RegM (%1) values (%2)").arg(columns.join(list), marks.join(list)), values);
}

void serviceBill(const ServiceBill& b)
{
    exec(QStringLiteral("insert into LabServiceM (Active, Code, ICode, Receiptno, Fout, RFCode, RDICode, name, age, sex, "
                        "doctor) values ('T', 'SL', ?, ?, 0, ?, ?, ?, ?, ?, ?)"),
         {b.receiptNo, b.receiptNo, b.patient, b.episode, b.name, b.age, b.sex, b.doctor});
    int slno = 0;
    for (const ServiceBillLine& l : b.lines)
        exec(QStringLiteral("insert into LabServD1 (Active, Code, ICode, Receiptno, slno, particular, PrintName, Doctor, "
                            "qty, rate, amount, type) values ('T', 'SL', ?, ?, ?, ?, ?, ?, 1, 50, 50, ?)"),
             {b.receiptNo, b.receiptNo, ++slno, l.particular, l.particular, b.doctor, l.type});
}

}  // namespace tst
