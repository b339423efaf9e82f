// A table fitted to its width settles: once its columns are fitted, it asks for no layout and
// paints nothing until a text or its width changes, and after such a change it settles again.

#include "design/KeyedGrid.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace kivo {
namespace {

// Layout requests and paints that reach one object (anywhere in the application, by default)
// while it lives.
class Asked : public QObject {
 public:
  explicit Asked(QObject* on = qApp) : on_(on) { on_->installEventFilter(this); }
  ~Asked() override { on_->removeEventFilter(this); }
  Asked(const Asked&) = delete;
  Asked& operator=(const Asked&) = delete;
  int layouts = 0;
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    layouts += event->type() == QEvent::LayoutRequest ? 1 : 0;
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }

 private:
  QObject* on_;
};

// A label that wraps, as the table's wrapping columns hold them.
ToneLabel* wrapping(const QString& text, QWidget* parent) {
  auto* label = new ToneLabel(text, Typeface::system(12), Palette::textPrimary, parent);
  label->setWordWrap(true);
  return label;
}

// Three columns: a name with a note under it (a cell of two wrapping labels), a short kind, and
// a source that wraps.
struct Table {
  QWidget host;
  KeyedGrid* grid = nullptr;

  Table(int width, int rows, const QString& note, const QString& source) {
    auto* layout = new QVBoxLayout(&host);
    grid = new KeyedGrid({QStringLiteral("Metric"), QStringLiteral("Area"), QStringLiteral("Source")}, 7);
    grid->setWrapColumns({0, 2}, 60, 340);
    grid->setDropOrder({1});
    layout->addWidget(grid);
    layout->addStretch(1);
    QStringList ids;
    for (int i = 0; i < rows; ++i) ids << QStringLiteral("row%1").arg(i);
    grid->setRows(ids, [](QWidget* parent) {
      auto* metric = new QWidget(parent);
      auto* stack = new QVBoxLayout(metric);
      stack->setContentsMargins(0, 0, 0, 0);
      stack->addWidget(wrapping(QString(), metric));
      stack->addWidget(wrapping(QString(), metric));
      return std::vector<QWidget*>{metric, new QLabel(parent), wrapping(QString(), parent)};
    });
    for (int i = 0; i < rows; ++i) {
      const auto& cells = grid->cells(ids[i]);
      const auto texts = cells[0]->findChildren<QLabel*>();
      texts[0]->setText(QStringLiteral("Metric number %1").arg(i));
      texts[1]->setText(note);
      static_cast<QLabel*>(cells[1])->setText(QStringLiteral("Memory"));
      static_cast<QLabel*>(cells[2])->setText(source);
    }
    grid->refit();
    host.resize(width, 600);
    host.show();
    test::runEventsFor(300);
  }
};

constexpr const char* kLongNote =
    "Read from a file that only some kernels write, under a name that differs from one board to the "
    "next, so it may be missing here.";

struct Case {
  const char* name;
  int width;
  int rows;
  const char* note;
  const char* source;
};

TEST(KeyedGrid, AFittedTableSettlesAndSettlesAgainAfterAChange) {
  const Case cases[] = {
      {"wide, short texts", 1200, 4, "", "/proc/stat"},
      {"wide, notes that wrap", 1200, 6, kLongNote, "/sys/class/power_supply/*/temp"},
      {"narrow, everything wraps", 320, 6, kLongNote,
       "/sys/class/thermal/thermal_zone*/trip_point_*_temp and /sys/class/hwmon/hwmon*/temp*_input"},
      {"so narrow a column goes", 180, 3, "A note", "/proc/pressure/memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table table(c.width, c.rows, QString::fromUtf8(c.note), QString::fromUtf8(c.source));
    {
      Asked asked;
      test::runEventsFor(1000);
      EXPECT_EQ(asked.layouts, 0) << "asked for layouts while nothing changed";
      EXPECT_EQ(asked.paints, 0) << "painted while nothing changed";
    }
    // A source that becomes longer and a narrower window: each is fitted, then all is still.
    const QString id = table.grid->ids().first();
    static_cast<QLabel*>(table.grid->cells(id)[2])
        ->setText(QString::fromUtf8(c.source) + QStringLiteral(" or more"));
    table.grid->refit();
    table.host.resize(c.width - 40, 600);
    test::runEventsFor(300);
    Asked asked;
    test::runEventsFor(1000);
    EXPECT_EQ(asked.layouts, 0) << "asked for layouts after the change was fitted";
    EXPECT_EQ(asked.paints, 0) << "painted after the change was fitted";
  }
}

// A rate that reads narrower on the next tick (12.3 MB/s, then 9 B/s) keeps its column: the
// table's size stays, so the page around it is neither laid out nor painted again. Wider
// figures widen the column, and other rows fit it to their own texts again.
TEST(KeyedGrid, AFigureThatNarrowsKeepsItsColumnUntilTheRowsChange) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* above = new QLabel(QStringLiteral("A card above the table"));
  above->setWordWrap(true);
  layout->addWidget(above);
  auto* grid = new KeyedGrid({QStringLiteral("Device"), QStringLiteral("Read")}, 6);
  grid->setDropOrder({1});
  layout->addWidget(grid);
  layout->addStretch(1);
  const auto makeRow = [](QWidget* parent) {
    return std::vector<QWidget*>{new QLabel(parent), new QLabel(parent)};
  };
  const auto setRead = [grid](const QString& id, const QString& text) {
    static_cast<QLabel*>(grid->cells(id)[0])->setText(id);
    static_cast<QLabel*>(grid->cells(id)[1])->setText(text);
  };
  grid->setRows({QStringLiteral("sda")}, makeRow);
  setRead(QStringLiteral("sda"), QStringLiteral("123.4 MB/s"));
  host.resize(900, 400);
  host.show();
  test::runEventsFor(300);
  const int wide = grid->sizeHint().width();

  {
    Asked page(&host);
    Asked sibling(above);
    for (const char* rate : {"9 B/s", "12.1 MB/s", "0 B/s", "100.2 MB/s"}) {
      setRead(QStringLiteral("sda"), QString::fromUtf8(rate));
      test::runEventsFor(100);
    }
    EXPECT_EQ(page.layouts, 0) << "a narrower figure laid the page out again";
    EXPECT_EQ(sibling.paints, 0) << "a narrower figure repainted the card above";
    EXPECT_EQ(grid->sizeHint().width(), wide);
  }

  setRead(QStringLiteral("sda"), QStringLiteral("1,234.5 MB/s"));
  test::runEventsFor(100);
  const int wider = grid->sizeHint().width();
  EXPECT_GT(wider, wide) << "a wider figure did not widen its column";

  // Too narrow for the rate: its column goes and keeps no room.
  const int device = grid->cells(QStringLiteral("sda"))[0]->sizeHint().width();
  host.resize(device + layout->contentsMargins().left() + layout->contentsMargins().right() + 20, 400);
  test::runEventsFor(100);
  EXPECT_FALSE(grid->isColumnShown(1));
  EXPECT_LE(grid->sizeHint().width(), grid->width()) << "a column left out still took room";
  host.resize(900, 400);
  test::runEventsFor(100);

  grid->setRows({QStringLiteral("sdb")}, makeRow);
  setRead(QStringLiteral("sdb"), QStringLiteral("9 B/s"));
  test::runEventsFor(100);
  EXPECT_LT(grid->sizeHint().width(), wide) << "new rows kept the old rows' widths";
}

}  // namespace
}  // namespace kivo
