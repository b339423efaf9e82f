/*
 * Checks the sentences HistoryText builds for two stored conditions: a failed history write,
 * described from a StoreWriteStatus, and a clock that was set back, described from a StoredEvent
 * with a ValueFormatter fixed to US English. Each case passes one value to a HistoryText static
 * function and compares the whole returned string, so wording, digit grouping and punctuation are
 * all pinned down.
 */
#include "texts/HistoryText.h"

#include "analysis/StoredEvents.h"
#include "metrics/ValueFormatter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace kivo {
namespace {

// The cause leads, once; the store's message follows in brackets only where it adds something.
TEST(HistoryText, WriteFailureStatesItsCauseOnce) {
  // Each status is brace-built as message, result code (an SQLite code or a StoreWriteStatus
  // value), samples waiting and rows dropped; the expected texts show a zero count drops its
  // clause, and the full-disk and overwritten cases leave the store's message out of brackets.
  const struct {
    const char* what;
    StoreWriteStatus status;
    const char* expected;
  } cases[] = {
      {"full disk",
       {QStringLiteral("cannot commit history: the disk is full"), SQLITE_FULL, 12, 0},
       "The disk is full: 12 samples are waiting to be written."},
      {"full disk, rows dropped",
       {QStringLiteral("cannot write samples: the disk is full"), SQLITE_FULL, 1500, 3},
       "The disk is full: 1,500 samples are waiting to be written. 3 older rows were dropped."},
      {"read-only",
       {QStringLiteral("cannot commit history: attempt to write a readonly database"), SQLITE_READONLY, 4, 0},
       "The history database is read-only: 4 samples are waiting to be written. (cannot commit history: "
       "attempt "
       "to write a readonly database)"},
      {"disk error",
       {QStringLiteral("cannot commit history: disk I/O error"), SQLITE_IOERR, 2, 0},
       "The disk reported an error while writing the history: 2 samples are waiting to be written. (cannot "
       "commit history: disk I/O error)"},
      {"another instance records instead",
       {QStringLiteral("another running instance now records into the history database /h/telemetry.sqlite"),
        SQLITE_ERROR, 0, 0},
       "The history cannot be written. (another running instance now records into the history database "
       "/h/telemetry.sqlite)"},
      {"overwritten while running",
       {QStringLiteral("The history database /h/telemetry.sqlite was overwritten while running; restart KIVO "
                       "Monitor to use it"),
        StoreWriteStatus::kOverwritten, 0, 0},
       "The history database /h/telemetry.sqlite was overwritten while running; restart KIVO Monitor to use "
       "it."},
      {"folder on a mount that stopped answering",
       {QStringLiteral("the history's folder /mnt/nas/kivo is not answering"),
        StoreWriteStatus::kNotAnswering, 30, 0},
       "The history's folder is not answering: 30 samples are waiting to be written. (the history's folder "
       "/mnt/nas/kivo is not answering)"},
  };
  // The case name goes into the failure output so a mismatch shows which status produced it.
  for (const auto& c : cases) {
    EXPECT_EQ(HistoryText::writeFailure(c.status).toStdString(), c.expected) << c.what;
  }
}

// The overlap a set-back wrote twice runs from the time after the step to the time the clock
// showed before it; an event whose length does not read says nothing.
TEST(HistoryText, ClockSetBackNamesTheStretchWrittenTwice) {
  // A fixed US English locale makes 1,500 group its digits and the times take one known short
  // format on every machine.
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  // The step is 3600 s: the clock read 04:30 UTC just before and 03:30 UTC just after, so 03:30 to
  // 04:30 was recorded twice.
  const QDateTime after = QDateTime(QDate(2026, 12, 12), QTime(3, 30), QTimeZone::utc());
  const QDateTime before = after.addSecs(3600);
  // Converting to local time first makes the expected text match the time zone the test runs in.
  const auto time = [&](const QDateTime& d) {
    return format.locale.toString(d.toLocalTime().time(), QLocale::ShortFormat);
  };
  // The expected sentence gives the step as 1 h, the full date and time shown before the step,
  // then the twice-written stretch from the time after it to the time before it.
  EXPECT_EQ(HistoryText::clockSetBack(StoredEvents::clockSetBack(3600, after), format),
            QStringLiteral("Clock set back 1 h at %1: %2 to %3 was recorded twice, so its figures mix both "
                           "passes.")
                .arg(format.locale.toString(before.toLocalTime(), QLocale::ShortFormat), time(after),
                     time(before)));
  StoredEvent unreadable = StoredEvents::clockSetBack(3600, after);
  // Replacing the length with "-5" makes the event's seconds unusable, and the text must then be
  // empty.
  unreadable.payload.insert(QStringLiteral("seconds"), QStringLiteral("-5"));
  EXPECT_TRUE(HistoryText::clockSetBack(unreadable, format).isEmpty());
  // A gap event with the same length and time is not a set-back, so it yields no text either.
  EXPECT_TRUE(HistoryText::clockSetBack(StoredEvents::gap(3600, after), format).isEmpty());
}

}  // namespace
}  // namespace kivo
