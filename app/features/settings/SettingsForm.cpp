/*
 * Builds the scrolling body that settings panes fill, one framed form section after another in a
 * single vertical column. addSection appends a group box with its own form layout to that column,
 * and the add* helpers put rows into a section's layout, making each widget a child of the
 * section's group box. finish appends a stretch after whatever sections exist, so it belongs after
 * the last addSection: a section added later would sit below the spare space.
 */
#include "features/settings/SettingsForm.h"

#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "metrics/OutsideText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kivo {

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // The body follows the viewport's width, so with the horizontal bar off, wide rows shrink or
  // wrap instead of scrolling sideways.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(this);
  // The column every section is appended to; it is owned by body, which the scroll area owns after
  // setWidget.
  content_ = new QVBoxLayout(body);
  content_->setContentsMargins(20, 16, 20, 16);
  content_->setSpacing(14);
  setWidget(body);
  // The window's colour behind the sections, in light and dark alike.
  viewport()->setBackgroundRole(QPalette::Window);
  body->setBackgroundRole(QPalette::Window);
}

// The group box is handed back through box only when a non-null pointer is passed.
QFormLayout* SettingsForm::addSection(const QString& title, QGroupBox** box) {
  auto* group = new QGroupBox(title, widget());
  auto* form = new QFormLayout(group);
  // Label and field stay on one line, and fields take whatever width the label column leaves.
  form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  form->setHorizontalSpacing(16);
  form->setVerticalSpacing(8);
  form->setContentsMargins(12, 10, 12, 12);
  content_->addWidget(group);
  if (box) *box = group;
  return form;
}

QCheckBox* SettingsForm::addToggle(QFormLayout* section, const QString& text, const QString& name) {
  // A form layout's parent widget is its group box, so the toggle belongs to the section it is
  // placed in.
  auto* toggle = new QCheckBox(text, section->parentWidget());
  toggle->setObjectName(name);
  // A single-widget row spans both the label and the field columns.
  section->addRow(toggle);
  return toggle;
}

QLabel* SettingsForm::addNote(QFormLayout* section, const QString& text) {
  auto* note = new ToneLabel(text, Typeface::system(11), Palette::textSecondary, section->parentWidget());
  note->setWordWrap(true);
  section->addRow(note);
  return note;
}

QLabel* SettingsForm::addValue(QFormLayout* section, const QString& label, const QString& name) {
  auto* value = new QLabel(section->parentWidget());
  value->setObjectName(name);
  // Plain text, so a value containing markup characters is shown as typed rather than rendered.
  value->setTextFormat(Qt::PlainText);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  section->addRow(label, value);
  return value;
}

QLineEdit* SettingsForm::addPath(QFormLayout* section, const QString& label, const QString& path,
                                 const QString& name) {
  // A read-only field: a long path with no break in it stays whole, selectable and copyable.
  auto* place = new QLineEdit(OutsideText::visible(path), section->parentWidget());
  place->setObjectName(name);
  place->setReadOnly(true);
  place->setFrame(false);
  // Puts the start of the path in view when it is wider than the field.
  place->setCursorPosition(0);
  place->setAccessibleName(label);
  section->addRow(label, place);
  return place;
}

void SettingsForm::finish() {
  // Stretch factor 1 takes all spare height below the sections, keeping them packed at the top.
  content_->addStretch(1);
}

}  // namespace kivo
