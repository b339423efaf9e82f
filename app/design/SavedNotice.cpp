/*
 * Builds a hidden row made of a wrapping, selectable caption and a "Show in Folder" button.
 * showSaved() fills in the path, shows the row and announces the text, while clear() forgets the
 * path and hides the row. The button hands the stored path to the Opener set by setOpener(); its
 * failure callback replaces the caption with the reason and announces it.
 */
#include "design/SavedNotice.h"

#include "design/Announcer.h"
#include "design/BareLayout.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "metrics/OutsideText.h"
#include "texts/Localized.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace kivo {

SavedNotice::SavedNotice(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("savedNotice"));
  auto* row = bareRow(this, 8);
  text_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, this);
  text_->setObjectName(QStringLiteral("savedNotice.text"));
  // Plain text, so a path containing markup characters is shown literally.
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  open_ = new QPushButton(kivo::tr("Show in Folder"), this);
  open_->setObjectName(QStringLiteral("savedNotice.open"));
  open_->setFont(Typeface::system(11));
  row->addWidget(text_, 1);
  row->addWidget(open_, 0, Qt::AlignTop);
  announcer_ = new Announcer(this);
  connect(open_, &QPushButton::clicked, this, &SavedNotice::openFolder);
  // Stays hidden until showSaved() is called.
  hide();
}

void SavedNotice::setOpener(Opener opener) {
  opener_ = std::move(opener);
}

QString SavedNotice::savedText(const QString& path) {
  QString shown = QDir::toNativeSeparators(path);
  const QString home = QDir::homePath();
  // Example: with home /home/u, the path /home/u/Reports/a.pdf becomes ~/Reports/a.pdf. The
  // appended '/' means /home/u2/a.pdf is left as it is.
  if (!home.isEmpty() && home != QLatin1String("/") && shown.startsWith(home + QLatin1Char('/')))
    shown = QLatin1Char('~') + shown.sliced(home.size());
  return kivo::tr("Saved to %1", OutsideText::visible(shown));
}

void SavedNotice::showSaved(const QString& path) {
  path_ = path;
  const QString text = savedText(path);
  text_->setText(text);
  // The button's accessible name carries the file name, so a screen reader hears which file it
  // shows.
  open_->setAccessibleName(kivo::tr("Show %1 in Folder", OutsideText::visible(QFileInfo(path).fileName())));
  show();
  announcer_->announce(text);
}

void SavedNotice::clear() {
  path_.clear();
  hide();
}

void SavedNotice::openFolder() {
  // Does nothing without an opener, or after clear() has emptied the path.
  if (!opener_ || path_.isEmpty()) return;
  const QPointer<SavedNotice> self(this);
  const QString path = path_;
  opener_(path, [self, path](const std::optional<QString>& failure) {
    // The callback may run after the notice is gone or after another file was shown. In either
    // case, and on success, it leaves the text alone.
    if (!self || !failure || self->path_ != path) return;
    const QString text = kivo::tr("No file manager could show the folder: %1", *failure);
    self->text_->setText(text);
    self->announcer_->announce(text);
  });
}

}  // namespace kivo
