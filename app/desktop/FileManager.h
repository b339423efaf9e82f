#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace kivo {

// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1 on the
// session bus); where none answers there, opens the folder that holds it with xdg-open and
// reads its exit status. Tests replace it, or give it a bus and an opener of their own.
class FileManager {
 public:
  // The answer: nothing when the file was shown, else why nothing could show it.
  using Done = std::function<void(const std::optional<QString>& failure)>;

  FileManager();
  // bus: where the file manager is asked (not connected: it is not asked); opener: the
  // program run with the folder when the file manager does not answer; openerPatienceMs: how
  // long it may run before the folder is taken as shown (0: five seconds).
  FileManager(const QDBusConnection& bus, QString opener, int openerPatienceMs = 0);
  virtual ~FileManager() = default;

  // Returns at once; `done` runs once, later, in `context`'s thread and only while it lives;
  // once more, with the failure, when an opener taken as having shown the folder because it ran
  // long fails after all.
  virtual void showItem(const QString& path, QObject* context, Done done);

 private:
  QDBusConnection bus_;
  QString opener_;
  int patience_;
};

}  // namespace kivo
