#pragma once
// One clock for "today" and "now": the day filters, the date-change timer and export
// file names all read it, and tests pin it.
#include <QDate>
#include <QDateTime>

namespace drevan {

class Clock {
  public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Tests (and the command-line companion's --today) pin the clock; an invalid
    // value lets it run free again.
    static void setFixed(const QDateTime& when);
    static void clearFixed() { setFixed(QDateTime()); }
    static bool isFixed();
};

} // namespace drevan
