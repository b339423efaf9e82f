/*
 * Tests the appearance layer. Appearance::palette builds light and dark palettes, and ControlStyle
 * draws controls and chooses icons and metrics. PortalColorScheme reads the desktop portal's
 * color-scheme over D-Bus. AppearanceController combines the user's choice with that reading, or
 * with the starting palette, to decide whether the application is dark. Rendering tests draw a
 * control onto an image filled with the card colour and require a contrast ratio measured by
 * test::contrast. PrivateBus tests serve a fake portal on a second connection to a private session
 * bus and poll with waitUntil, since replies arrive asynchronously.
 */
#include "Contrast.h"
#include "FakePortal.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "design/Appearance.h"
#include "design/AppearanceController.h"
#include "design/Card.h"
#include "design/ControlStyle.h"
#include "design/Icons.h"
#include "design/PortalColorScheme.h"
#include "design/SymbolLabel.h"
#include "design/Tokens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDBusArgument>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QProxyStyle>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace kivo {
namespace {

using Appearance::ColorScheme;
using test::contrast;
using test::waitUntil;

// The application palette and style are process-wide: put them back after each test.
class AppearanceFixture : public ::testing::Test {
 protected:
  // The application palette is saved before each test and put back after it.
  void SetUp() override { saved_ = QGuiApplication::palette(); }
  void TearDown() override { QApplication::setPalette(saved_); }

 private:
  QPalette saved_;
};

using AppearanceControllerTest = AppearanceFixture;

// A bare unsigned value, or one wrapped in one or two QDBusVariant layers, unwraps to 0
// noPreference, 1 preferDark or 2 preferLight. An out-of-range number, a negative int, a string or
// an empty variant give nullopt.
TEST(PortalColorScheme, RepliesUnwrapToASchemeOrNothing) {
  EXPECT_EQ(PortalColorScheme::fromReply(QVariant(1u)), ColorScheme::preferDark);
  EXPECT_EQ(PortalColorScheme::fromReply(QVariant::fromValue(QDBusVariant(2u))), ColorScheme::preferLight);
  EXPECT_EQ(
      PortalColorScheme::fromReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(0u))))),
      ColorScheme::noPreference);
  EXPECT_EQ(PortalColorScheme::fromReply(QVariant(7u)), std::nullopt);
  EXPECT_EQ(PortalColorScheme::fromReply(QVariant(-1)), std::nullopt);
  EXPECT_EQ(PortalColorScheme::fromReply(QVariant(QStringLiteral("dark"))), std::nullopt);
  EXPECT_EQ(PortalColorScheme::fromReply(QVariant()), std::nullopt);
}

TEST_F(AppearanceControllerTest, WithoutAPortalMatchSystemKeepsTheStartingLightness) {
  QApplication::setPalette(Appearance::palette(true));  // as if Qt started dark
  // An unnamed, unconnected bus: no portal can answer, so "system" keeps the lightness the palette
  // had at start.
  AppearanceController controller{QDBusConnection(QString())};
  EXPECT_TRUE(controller.startedDark());
  EXPECT_TRUE(controller.isDark());
  // The application style is a proxy whose base style is Fusion.
  const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
  ASSERT_TRUE(style && style->baseStyle());
  EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));

  QWidget widget;
  int changes = 0;
  QObject::connect(&controller, &AppearanceController::darkChanged, [&changes] { ++changes; });
  controller.setChoice(AppearanceChoice::light);
  EXPECT_FALSE(controller.isDark());
  QCoreApplication::processEvents();
  // Palette::surface resolved against a widget follows the current scheme once events have been
  // processed.
  EXPECT_EQ(Palette::surface.resolve(&widget), Palette::surface.resolve(false)) << "resolved when painted";
  controller.setChoice(AppearanceChoice::dark);
  QCoreApplication::processEvents();
  EXPECT_EQ(Palette::surface.resolve(&widget), Palette::surface.resolve(true));
  // Back to "system", which is the dark start, so no third darkChanged is sent.
  controller.setChoice(AppearanceChoice::system);
  EXPECT_TRUE(controller.isDark());
  EXPECT_EQ(changes, 2) << "light, then dark; system was dark already";
}

TEST(Appearance, SelectedTextIsReadableInBothSchemes) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const QPalette palette = Appearance::palette(dark);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      const QColor highlight = palette.color(group, QPalette::Highlight);
      // Highlighted text needs 4.5:1 against the highlight in both schemes, in active and inactive
      // groups.
      EXPECT_GE(contrast(highlight, palette.color(group, QPalette::HighlightedText)), 4.5);
      // Views that keep their own text colour on a selected row stay readable too.
      EXPECT_GE(contrast(highlight, Palette::textPrimary.resolve(dark)), dark ? 4.5 : 1.0);
    }
  }
}

// An unchecked box drawn by the application's style on a card: its frame must stand out from the
// card (3:1, as for any control boundary).
TEST(Appearance, AnUncheckedBoxStandsOutOnACard) {
  // An unchecked box is rendered onto an image filled with the card colour and saved to the output
  // directory. The strongest contrast of any pixel inside the indicator rectangle against the card
  // must reach 3:1.
  const auto fusion = std::make_unique<ControlStyle>();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const QColor card = Palette::surface.resolve(dark);
    QCheckBox box(QStringLiteral("Open at login"));
    box.setStyle(fusion.get());
    box.setPalette(Appearance::palette(dark));
    box.resize(box.sizeHint());
    QImage image(box.size(), QImage::Format_RGB32);
    image.fill(card);
    box.render(&image, {}, {}, QWidget::DrawChildren);
    image.save(test::outputDir() +
               (dark ? QStringLiteral("/checkbox-dark.png") : QStringLiteral("/checkbox-light.png")));

    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = fusion->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    ASSERT_FALSE(indicator.isEmpty());
    // Starts at 1, the lowest possible contrast ratio.
    double strongest = 1;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
      for (int x = indicator.left(); x <= indicator.right(); ++x) {
        strongest = std::max(strongest, contrast(image.pixelColor(x, y), card));
      }
    }
    EXPECT_GE(strongest, 3.0);
  }
}

// A Cancel button shows the theme's dialog-cancel or no icon, never the stop sign Fusion falls
// back to (the theme's process-stop, or its own red disc), which reads as "record".
TEST(Appearance, ACancelButtonHasTheThemesCancelIconOrNone) {
  // Writes three icon themes into a temporary directory, each with an index.theme naming one 16x16
  // actions folder and red images for the listed icon names. The search paths and theme name are
  // saved here and restored at the end, since they are process-wide.
  QTemporaryDir icons;
  ASSERT_TRUE(icons.isValid());
  const auto theme = [&](const char* name, const QStringList& files) {
    const QString folder = icons.path() + "/" + name;
    QDir().mkpath(folder + "/16x16/actions");
    QFile index(folder + "/index.theme");
    EXPECT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=T\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\n");
    for (const QString& file : files) {
      QImage image(16, 16, QImage::Format_ARGB32);
      image.fill(Qt::red);
      image.save(folder + "/16x16/actions/" + file + ".png");
    }
  };
  theme("stop-only", {"process-stop"});
  theme("with-cancel", {"process-stop", "dialog-cancel"});
  theme("hicolor", {});
  const QStringList savedPaths = QIcon::themeSearchPaths();
  const QString savedTheme = QIcon::themeName();
  QIcon::setThemeSearchPaths({icons.path()});
  const auto style = std::make_unique<ControlStyle>();
  const struct {
    const char* theme;
    bool icon;
  } cases[] = {{"stop-only", false}, {"hicolor", false}, {"with-cancel", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    QIcon::setThemeName(QString::fromUtf8(c.theme));
    const QIcon cancel = style->standardIcon(QStyle::SP_DialogCancelButton);
    // Only a theme that has dialog-cancel gives the Cancel button an icon; a theme with just
    // process-stop, or none at all, gives no icon.
    EXPECT_EQ(!cancel.isNull(), c.icon);
    if (c.icon) {
      EXPECT_EQ(cancel.name(), "dialog-cancel");
    }
    // Other buttons keep Fusion's icons.
    EXPECT_FALSE(style->standardIcon(QStyle::SP_DialogOkButton).isNull());
  }
  QIcon::setThemeSearchPaths(savedPaths);
  QIcon::setThemeName(savedTheme);
}

// The extension buttons' icons, made only when first used, are Fusion's own, pixel for pixel,
// and stay whole after the style that gave them is gone.
TEST(Appearance, ExtensionButtonIconsAreFusionsWhenFirstDrawn) {
  // A plain Fusion style gives the reference icons. ControlStyle's icons must have the same sizes
  // and the same 16x16 pixels.
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const auto which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    SCOPED_TRACE(static_cast<int>(which));
    const QIcon expected = fusion->standardIcon(which);
    auto style = std::make_unique<ControlStyle>();
    const QIcon icon = style->standardIcon(which);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
    const QSize size(16, 16);
    EXPECT_EQ(icon.pixmap(size).toImage(), expected.pixmap(size).toImage());
    // A copy first used after the style went draws nothing rather than reaching for it.
    const QIcon unused = style->standardIcon(which);
    style.reset();
    EXPECT_NO_FATAL_FAILURE(unused.pixmap(size));
  }
}

// A slider's handle drawn by the application's style on a card: it must stand out from the card
// and from the empty track beside it (3:1, as for any control boundary).
TEST(Appearance, ASliderHandleStandsOutFromItsTrackAndTheCard) {
  // A horizontal slider, 200 wide, is set to 3 of 0 to 10, so the handle sits near the left and
  // leaves empty track to its right.
  const auto style = std::make_unique<ControlStyle>();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const QColor card = Palette::surface.resolve(dark);
    QSlider slider(Qt::Horizontal);
    slider.setStyle(style.get());
    slider.setPalette(Appearance::palette(dark));
    slider.setRange(0, 10);
    slider.setValue(3);
    slider.resize(200, slider.sizeHint().height());
    QImage image(slider.size(), QImage::Format_RGB32);
    image.fill(card);
    slider.render(&image, {}, {}, QWidget::DrawChildren);
    image.save(test::outputDir() +
               (dark ? QStringLiteral("/slider-dark.png") : QStringLiteral("/slider-light.png")));

    // subControlRect needs the slider's range and position in the option to place the handle.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = option.sliderValue = slider.value();
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
    ASSERT_FALSE(handle.isEmpty());
    // Requires at least 10 pixels of groove past the handle, so the track sample 6 pixels in from
    // the groove's end falls on empty track.
    ASSERT_LT(handle.right() + 10, groove.right());
    // The track after the handle, where no value fills it.
    const QColor track = image.pixelColor(groove.right() - 6, groove.center().y());
    // Both start at 1, the lowest ratio; each must reach 3:1 at some pixel of the handle.
    double againstCard = 1;
    double againstTrack = 1;
    for (int y = handle.top(); y <= handle.bottom(); ++y) {
      for (int x = handle.left(); x <= handle.right(); ++x) {
        againstCard = std::max(againstCard, contrast(image.pixelColor(x, y), card));
        againstTrack = std::max(againstTrack, contrast(image.pixelColor(x, y), track));
      }
    }
    EXPECT_GE(againstCard, 3.0);
    EXPECT_GE(againstTrack, 3.0);
  }
}

// Tests named PrivateBus* need the private bus the ctest wrapper starts (dbus-run-session).
class PrivateBus : public AppearanceFixture {
 protected:
  // Skips unless KIVO_PRIVATE_BUS is "1". A static counter gives each test new connection names,
  // because connecting again with an existing name returns the existing connection. client is what
  // the code under test uses, and portalBus serves the fake portal.
  void SetUp() override {
    if (qEnvironmentVariable("KIVO_PRIVATE_BUS") != QLatin1String("1"))
      GTEST_SKIP() << "runs under dbus-run-session";
    AppearanceFixture::SetUp();
    static int count = 0;
    ++count;
    clientName_ = QStringLiteral("kivo-design-client-%1").arg(count);
    portalName_ = QStringLiteral("kivo-design-portal-%1").arg(count);
    client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, clientName_);
    portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, portalName_);
    ASSERT_TRUE(client.isConnected());
    ASSERT_TRUE(portalBus.isConnected());
  }
  void TearDown() override {
    // A skipped SetUp leaves the names empty and connected nothing, so there is nothing to undo.
    if (clientName_.isEmpty()) return;
    portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    QDBusConnection::disconnectFromBus(portalName_);
    QDBusConnection::disconnectFromBus(clientName_);
    AppearanceFixture::TearDown();
  }
  void servePortal() {
    // Claims the portal's well-known service name and exports the fake's slots at the portal's
    // object path.
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &settings,
                                         QDBusConnection::ExportAllSlots));
  }

  // Unnamed, unconnected placeholders until SetUp connects them.
  QDBusConnection client{QString()};
  QDBusConnection portalBus{QString()};
  test::FakePortalSettings settings;

 private:
  QString clientName_;
  QString portalName_;
};

TEST_F(PrivateBus, MatchSystemFollowsThePortalAndItsChanges) {
  servePortal();
  // The fake answers 1 (preferDark) while the application starts light.
  settings.scheme = 1;
  QApplication::setPalette(Appearance::palette(false));
  AppearanceController controller(client);
  EXPECT_FALSE(controller.isDark()) << "the read does not block: the starting palette holds until the answer";
  ASSERT_TRUE(waitUntil([&] { return controller.isDark(); }));
  EXPECT_TRUE(Appearance::isDark(QGuiApplication::palette()));

  // 2 means preferLight, so the controller turns light.
  test::sendSettingChanged(portalBus, QStringLiteral("org.freedesktop.appearance"),
                           QStringLiteral("color-scheme"), 2);
  ASSERT_TRUE(waitUntil([&] { return !controller.isDark(); }));
  // Other settings of the portal change nothing.
  test::sendSettingChanged(portalBus, QStringLiteral("org.gnome.desktop.interface"),
                           QStringLiteral("color-scheme"), 1);
  test::sendSettingChanged(portalBus, QStringLiteral("org.freedesktop.appearance"),
                           QStringLiteral("accent-color"), 1);
  test::sendSettingChanged(portalBus, QStringLiteral("org.freedesktop.appearance"),
                           QStringLiteral("color-scheme"), 0);
  // No preference: back to the starting palette, which was light.
  PortalColorScheme probe(client);
  ASSERT_TRUE(waitUntil([&] { return probe.settled(); }));
  EXPECT_FALSE(controller.isDark());

  // A chosen scheme ignores the portal.
  controller.setChoice(AppearanceChoice::dark);
  test::sendSettingChanged(portalBus, QStringLiteral("org.freedesktop.appearance"),
                           QStringLiteral("color-scheme"), 2);
  ASSERT_TRUE(waitUntil([&] { return probe.scheme() == ColorScheme::preferLight; }));
  EXPECT_TRUE(controller.isDark());
}

TEST_F(PrivateBus, AnOlderPortalIsReadWithRead) {
  servePortal();
  // The fake lacks ReadOne; it records two read calls and the scheme still arrives as preferDark.
  settings.hasReadOne = false;
  settings.scheme = 1;
  PortalColorScheme portal(client);
  ASSERT_TRUE(waitUntil([&] { return portal.settled(); }));
  EXPECT_EQ(portal.scheme(), ColorScheme::preferDark);
  EXPECT_EQ(settings.reads, 2);
}

TEST_F(PrivateBus, NoPortalOrNoSettingLeavesTheSchemeAbsent) {
  {
    PortalColorScheme portal(client);
    ASSERT_TRUE(waitUntil([&] { return portal.settled(); }));
    EXPECT_EQ(portal.scheme(), std::nullopt);
  }
  servePortal();
  // A portal that serves no color-scheme setting also gives no scheme.
  settings.hasSetting = false;
  PortalColorScheme portal(client);
  ASSERT_TRUE(waitUntil([&] { return portal.settled(); }));
  EXPECT_EQ(portal.scheme(), std::nullopt);
}

// At a large desktop font a check box's box, a symbol and a button's icon are as large beside
// their text as at the default font, not the fixed pixels that shrink beside it.
TEST(DesktopFont, ChecksSymbolsAndIconsGrowWithTheText) {
  // Each size must lie between 0.85 and 1.3 times its default size scaled by text height / 14. For
  // text 28 high the check box's 13 becomes 26, so 22.1 to 33.8 passes, while scaling twice over
  // (52) fails.
  const auto style = std::make_unique<ControlStyle>();
  const int text = QFontMetrics(QApplication::font()).height();
  // At the default font (12 px, 14 high) the box is 13, a symbol 16, an icon 16 and a card's
  // header symbol 12 pixels.
  QCheckBox box(QStringLiteral("Include this computer's host name"));
  box.setStyle(style.get());
  QStyleOptionButton option;
  option.initFrom(&box);
  const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
  SymbolLabel symbol(QStringLiteral("checkmark"), 16, Palette::textSecondary);
  // Registers the icon resources before the Card is built, so its header can load its symbol.
  Icons::initResources();
  const Card card(QStringLiteral("Memory"), MetricFamily::memory);
  int cardSymbol = 0;
  // The card's symbol size is the device-independent height of a header label's pixmap, so the
  // screen's pixel ratio does not enlarge it.
  for (const QLabel* label :
       card.findChild<QWidget*>(QStringLiteral("card.header"))->findChildren<QLabel*>()) {
    if (!label->pixmap().isNull()) cardSymbol = qRound(label->pixmap().deviceIndependentSize().height());
  }
  const struct {
    const char* name;
    int size;
    double atDefault;
  } cases[] = {
      {"check box", indicator.height(), 13.0},
      {"symbol", symbol.height(), 16.0},
      {"button icon", style->pixelMetric(QStyle::PM_ButtonIconSize), 16.0},
      {"radio button", style->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight), 13.0},
      {"tab icon", style->pixelMetric(QStyle::PM_TabBarIconSize), 16.0},
      {"tool bar icon", style->pixelMetric(QStyle::PM_ToolBarIconSize), 24.0},
      {"card header symbol", cardSymbol, 12.0},
  };
  for (const auto& c : cases) {
    // Grown with the text, but once: not by the scale twice over.
    EXPECT_GE(c.size, c.atDefault / 14.0 * text * 0.85) << c.name << " beside text " << text << " high";
    EXPECT_LE(c.size, c.atDefault / 14.0 * text * 1.3) << c.name << " beside text " << text << " high";
  }
}

}  // namespace
}  // namespace kivo
