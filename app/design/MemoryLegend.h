#pragma once

#include "collectors/MemorySample.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <vector>

class QPainter;

namespace kivo {

// The names of a memory bar's segments beside their colours, in the bar's order, so the bar is
// not read by colour alone. Wraps onto a second line where the width asks for it.
class MemoryLegend : public QWidget {
  Q_OBJECT

 public:
  explicit MemoryLegend(QWidget* parent = nullptr);

  // Compressed memory is named only where the bar draws it (zswap or zram present).
  void setMemory(const MemorySample& memory);

  struct Entry {
    QString name;
    std::size_t slot = 0;  // index into MemoryBar::colors()
  };
  static std::vector<Entry> entries(const MemorySample& memory);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the entries out in `width`; paints them when a painter is given. Returns the height.
  int layOut(int width, QPainter* painter) const;

  std::vector<Entry> entries_;
};

}  // namespace kivo
