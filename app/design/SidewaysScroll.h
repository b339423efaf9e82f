#pragma once

#include <QScrollArea>

namespace kivo {

// Holds a wide widget (a table of many columns) that scrolls sideways on its own where the page
// is narrower than it, so the page itself never does: as tall as the widget at the width it gets,
// plus the scroll bar while one shows.
class SidewaysScroll : public QScrollArea {
  Q_OBJECT

 public:
  explicit SidewaysScroll(QWidget* content, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kivo
