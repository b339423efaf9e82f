#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace kivo {

class Announcer;
class ToneLabel;

// The line an export leaves on its page: "Saved to ~/Reports/KIVO-Monitor-….pdf", said once to
// a screen reader as it appears, with a button that shows the file in the file manager. Hidden
// until the first file is saved.
class SavedNotice : public QWidget {
  Q_OBJECT

 public:
  // Shows `path` in the file manager; calls `failed` with the reason where nothing could.
  using Opener =
      std::function<void(const QString& path, std::function<void(const std::optional<QString>&)> failed)>;

  explicit SavedNotice(QWidget* parent = nullptr);

  void setOpener(Opener opener);
  void showSaved(const QString& path);
  // A later export failed: what was said of an earlier file is no news about this one.
  void clear();
  const QString& path() const { return path_; }

  // "Saved to " and the path, the home folder written "~".
  static QString savedText(const QString& path);

 private:
  void openFolder();

  Opener opener_;
  QString path_;
  ToneLabel* text_ = nullptr;
  QPushButton* open_ = nullptr;
  Announcer* announcer_ = nullptr;
};

}  // namespace kivo
