/*
 * Builds the privacy pane: a mask toggle bound to AppSettings::privacyMask and a fixed list of
 * statements, each drawn as a Statement row of symbol and wrapped text. The toggle writes on
 * click. The settings' change signal refills it with signals blocked, so a change made elsewhere
 * shows here as well.
 */
#include "features/settings/PrivacyPane.h"

#include "design/Accessibility.h"
#include "design/Icons.h"
#include "design/Tokens.h"
#include "settings/AppSettings.h"
#include "texts/Localized.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace kivo {

namespace {

// A statement with its symbol, tinted like the text beside it.
class Statement : public QWidget {
 public:
  // The symbol name is kept so the icon can be redrawn later; the text label needs no later access
  // and is not stored.
  Statement(const QString& symbol, const QString& text, QWidget* parent) : QWidget(parent), symbol_(symbol) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    icon_ = new QLabel(this);
    icon_->setFixedSize(18, 18);
    icon_->setAlignment(Qt::AlignTop);
    Accessibility::hideDecoration(icon_);
    auto* label = new QLabel(text, this);
    // Plain text, so the statement is shown literally and never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(Typeface::pixels(12));
    label->setFont(font);
    line->addWidget(icon_, 0, Qt::AlignTop);
    line->addWidget(label, 1);
    // Tints once here, because a palette change event only arrives after construction.
    tint();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    // The icon is a pixmap painted in the window text colour and does not follow a palette change
    // by itself; redrawing it here keeps it the same colour as the text beside it.
    if (event->type() == QEvent::PaletteChange) tint();
  }

 private:
  void tint() {
    // Drawn at 16 px inside the 18 px label, at the widget's device pixel ratio so it stays sharp
    // on scaled screens.
    icon_->setPixmap(Icons::pixmap(symbol_, 16, palette().color(QPalette::WindowText), devicePixelRatioF()));
  }

  QString symbol_;
  QLabel* icon_ = nullptr;
};

}  // namespace

PrivacyPane::PrivacyPane(AppSettings& settings, QWidget* parent) : SettingsForm(parent), settings_(settings) {
  QFormLayout* mask = addSection(tr("Privacy mask"));
  mask_ = addToggle(mask, tr("Hide addresses, host and user names"), QStringLiteral("settings.privacyMask"));
  addNote(mask,
          tr("For screenshots and screen sharing. Values are replaced by “•••” in the interface; nothing "
             "changes in what is stored."));

  QFormLayout* data = addSection(tr("What KIVO Monitor does with your data"));
  // The array holds untranslated literals; each one goes through tr() only when its row is built
  // below.
  const struct {
    const char* symbol;
    const char* text;
  } statements[] = {
      {"internaldrive", "Everything is measured, stored and analysed on this computer."},
      {"person.crop.circle.badge.xmark", "No account, no analytics, no advertising, no update check."},
      {"network",
       "The only network traffic it ever creates is the latency test, to the host you type, when you "
       "press the button."},
      {"lock.shield",
       "It asks for no permission: notifications, if you want them, go through the desktop's "
       "notification service."},
      {"checkmark.shield", "It runs without administrator rights and installs no helper."},
  };
  for (const auto& statement : statements) {
    // Each row is parented to the section's widget, which owns and deletes it.
    data->addRow(new Statement(QLatin1String(statement.symbol), tr(statement.text), data->parentWidget()));
  }
  finish();

  connect(mask_, &QCheckBox::clicked, this, [this](bool on) { settings_.setPrivacyMask(on); });
  connect(&settings_, &AppSettings::privacyMaskChanged, this, &PrivacyPane::fill);
  fill();
}

void PrivacyPane::fill() {
  const QSignalBlocker blocker(mask_);
  mask_->setChecked(settings_.privacyMask());
}

}  // namespace kivo
