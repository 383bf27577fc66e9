#pragma once

#include "common/db/connection.h"
#include "ledger/cents.h"
#include "ledger/receiptseries.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace ledger {

// A money document's journal lines are declared as data: each document has
// a short table of the lines it posts (ledger/postingsets.h), and one poster
// writes any such table under the receipt series. The documents then differ
// only in their tables and in how they compute their amounts.

enum class DrCr { Dr, Cr };

// The account of a line: a fixed ledger ("CASH", "Sundary Debtors", "OP"),
// or one of the document's own accounts (the consulting doctor), given by
// its position in JournalEntry::accounts.
struct Account {
    QString fixed;
    int given = -1;

    static Account named(const QString& ledger) { return {ledger, -1}; }
    static Account ofDocument(int index) { return {QString(), index}; }
};

struct PostingLine {
    int offset;           // the line's Icode is the series' last line plus this
    DrCr side;
    Account account;
    QString particulars;
    QString narration;    // a sentence beginning "Being"
    int amount;           // which of JournalEntry::amounts the line carries on its side
    // Which amount the line carries on the other side too (a voucher line
    // keeps both of its cells); -1 for none, that side then 0.
    int otherAmount = -1;
};

struct PostingSet {
    QString code;         // the document's source tag ("OPREG", "PHA", ...)
    std::vector<PostingLine> lines;
};

// What one document posts: who it is for, its amounts and own accounts.
struct JournalEntry {
    int patient = 0;      // RFCode: the patient number, 0 when none
    QString name;         // the patient's (or payer's) name as the document shows it
    QString company;      // the patient category
    QString userId;       // the user who saves the document
    std::vector<Cents> amounts;
    QStringList accounts;
    QDateTime postedAt;   // when the lines are written
};

// How a set's lines are numbered (their Icode): after the journal's highest
// line, or each by its own offset (a set of fixed line numbers).
enum class LineNumbers { AfterJournal, Own };

// Writes the set's lines, in its order, with the series' receipt number and
// line numbers, each amount as its cents. Runs inside the document's
// save transaction on an open connection. Throws db::DbError on a failing
// statement or a text that its column cannot hold (nothing is then kept,
// the transaction rolling back), and std::invalid_argument when the set's
// debits and credits do not balance.
void post(db::Connection& c, const ReceiptSeries& series, const PostingSet& set, const JournalEntry& entry,
          LineNumbers numbers = LineNumbers::AfterJournal);

// Refuses, before any statement runs, a set whose rows hold a text that its
// column cannot (db::DbError, as post would throw it), so that a document
// can check every row it writes before it takes its numbers. The amounts
// are not checked here.
void checkPosting(const PostingSet& set, const JournalEntry& entry);

// Writes a set whose lines carry their own numbers (Icode = the line's
// offset): post with LineNumbers::Own, with its checks.
void postNumberedLines(db::Connection& c, const ReceiptSeries& series, const PostingSet& set,
                       const JournalEntry& entry);

}  // namespace ledger
