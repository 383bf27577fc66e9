#include "support/seeds.h"

#include "support/schemadb.h"

#include <QStringList>

namespace tst {

void patient(const Patient& p)
{
    QStringList columns{QStringLiteral("Active"), QStringLiteral("Code"), QStringLiteral("Icode"),
                        QStringLiteral("Name")};
    QVariantList values{p.active, p.code, p.icode, p.name};
    const auto add = [&](const char* column, const std::optional<QVariant>& value) {
        if (!value)
            return;
        columns << QString::fromLatin1(column);
        values << *value;
    };
    add("DOB", p.dob);
    add("TOB", p.tob);
    add("Sex", p.sex);
    add("Add1", p.add1);
    add("Add2", p.add2);
    add("city", p.city);
    add("pin", p.pin);
    add("phone", p.phone);
    add("Company", p.company);
    add("Ward", p.ward);
    add("Ailgment", p.ailment);
    add("Status", p.status);
    add("MotherID", p.mother);
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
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
