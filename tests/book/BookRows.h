#pragma once
// Phone books made for the tests.
#include "book/PhoneBook.h"

#include <QList>
#include <QStringList>
#include <QTest>

namespace {

// A book whose data rows are given top to bottom as {number, name, address}.
inline void fill(drevan::book::PhoneBook& book, const QList<QStringList>& rows) {
    using drevan::book::PhoneBook;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        QVERIFY(book.insertNumberAtTop(rows[i].value(0, QStringLiteral("x"))));
        book.setCell(PhoneBook::NameColumn, 1, rows[i].value(1));
        book.setCell(PhoneBook::AddressColumn, 1, rows[i].value(2));
    }
}

} // namespace
