#pragma once

#include <QString>
#include <QWidget>

class QTimer;

namespace kivo {

// Tells a screen reader of news the focus does not reach (a rebuilt preview, a finished analysis,
// a saved file), once each time it is told. Qt 6.4 has no announcement event, and its bridge
// drops an alert; a notification that shows is what screen readers on Linux speak, so the news
// is a notification named with it that shows anew. It takes no room and draws nothing.
class Announcer : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* parent);

  void announce(const QString& text);
  const QString& said() const { return said_; }

 private:
  QString said_;
  QTimer* hideLater_ = nullptr;
};

}  // namespace kivo
