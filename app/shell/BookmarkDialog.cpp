/*
 * A window-modal dialog that asks for an optional note to keep with a bookmark. Accepting it, with
 * the Add button or with Enter since Add is the default, emits bookmarkRequested carrying the
 * note's text; Cancel rejects it and emits nothing.
 */
#include "shell/BookmarkDialog.h"

#include "design/Accessibility.h"
#include "design/Tokens.h"
#include "texts/Localized.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

BookmarkDialog::BookmarkDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("bookmark"));
  setWindowTitle(kivo::tr("Add Bookmark"));
  // Window-modal blocks input only to the parent's window, not to the application's other windows.
  setWindowModality(Qt::WindowModal);

  auto* title = new QLabel(kivo::tr("Add Bookmark"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* message =
      new QLabel(kivo::tr("Bookmarks mark a moment in the history so you can find it again."), this);
  message->setWordWrap(true);
  note_ = new QLineEdit(this);
  note_->setObjectName(QStringLiteral("bookmark.note"));
  note_->setPlaceholderText(kivo::tr("Note (optional)"));
  Accessibility::setName(note_, kivo::tr("Note (optional)"));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* cancel = buttons->addButton(kivo::tr("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* add = buttons->addButton(kivo::tr("Add"), QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("bookmark.cancel"));
  add->setObjectName(QStringLiteral("bookmark.add"));
  add->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Tied to accepted rather than to the Add button, so any path that accepts the dialog emits
  // once; the note may be empty.
  connect(this, &QDialog::accepted, this, [this] { emit bookmarkRequested(note()); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 14);
  layout->setSpacing(10);
  layout->addWidget(title);
  layout->addWidget(message);
  layout->addWidget(note_);
  layout->addWidget(buttons);
  setMinimumWidth(Typeface::pixels(340));
}

// The field's text as typed, with no trimming; empty when nothing was entered.
QString BookmarkDialog::note() const {
  return note_->text();
}

}  // namespace kivo
