/*
 * Reads the launch command line before QApplication exists and sorts each argument into help or
 * version answers, usage errors, the monitor's own options and Qt's options. One table of
 * documented options feeds both the help text and the parser, so an option added there is printed
 * and accepted alike. The parser registers every option hidden, including each settings key and
 * Qt's own names, then rebuilds two argument lists in the "-name value" form the later readers
 * take. The remaining functions build the sentences printed after a hand-over, without a display,
 * or with too few open files.
 */
#include "shell/CommandLine.h"

#include "settings/AppSettings.h"
#include "settings/LaunchOptions.h"
#include "shell/AppSection.h"
#include "shell/ScreenshotHooks.h"
#include "texts/BuildInfo.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace kivo::CommandLine {

namespace {

// One option as the help shows it: name without its dash, value placeholder (empty for a flag) and
// description; the name is also what the parser registers.
struct Documented {
  QString name;
  QString value;
  QString description;
};

std::vector<Documented> userOptions() {
  QStringList sections;
  // The section names in the help come from AppSections itself, so the list follows every case it
  // has.
  for (const AppSection section : AppSections::allCases()) sections << AppSections::rawValue(section);
  return {
      {LaunchOptions::kDataDir, QStringLiteral("DIR"),
       QStringLiteral("Folder of the history database (else \"$XDG_DATA_HOME/KIVO Monitor\").")},
      {AppSections::kLaunchOption, QStringLiteral("SECTION"),
       QStringLiteral("The section shown first, also by a window already running on the history: %1.")
           .arg(sections.join(QStringLiteral(", ")))},
      {ScreenshotHooks::kOpenSettings, QStringLiteral("YES|NO"),
       QStringLiteral("Opens the settings window.")},
      {ScreenshotHooks::kShowMenuPanel, QStringLiteral("YES|NO"),
       QStringLiteral("Shows the tray panel in an ordinary window.")},
      {ScreenshotHooks::kExportMenuBar, QStringLiteral("DIR"),
       QStringLiteral("Writes the drawn tray label to DIR/menubar-item.png.")},
      {LaunchOptions::kResizeTo, QStringLiteral("WIDTHxHEIGHT"),
       QStringLiteral("Window size, 3 s after the window shows.")},
  };
}

std::vector<Documented> testOptions() {
  return {
      {LaunchOptions::kUITest, QStringLiteral("YES|NO"),
       QStringLiteral("Test mode: settings live in settings.uitest.json, erased at launch.")},
      {LaunchOptions::kInterval, QStringLiteral("SECONDS"),
       QStringLiteral("Test mode: sampling interval in seconds (at least 0.5).")},
      {LaunchOptions::kAppearance, QStringLiteral("system|light|dark"),
       QStringLiteral("Test mode: appearance.")},
      {LaunchOptions::kPreset, QStringLiteral("NAME"),
       QStringLiteral("Test mode: dashboard preset (Overview, Performance, Compact or your own).")},
      {LaunchOptions::kPrivacy, QStringLiteral("YES|NO"), QStringLiteral("Test mode: privacy mask on.")},
  };
}

// Qt's own options, which QApplication takes from the command line itself.
const QStringList& qtValueOptions() {
  // Each takes one value: parse registers them as value options and passes each on as two
  // arguments, "-name" then its value.
  static const QStringList names = {
      QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
      QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
      QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
      QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
      QStringLiteral("display"),         QStringLiteral("geometry"),
      QStringLiteral("style"),           QStringLiteral("stylesheet"),
      QStringLiteral("qmljsdebugger"),   QStringLiteral("fontengine"),
      QStringLiteral("dialogs"),         QStringLiteral("name"),
      QStringLiteral("title"),           QStringLiteral("visual"),
  };
  return names;
}
// These take no value: passed on to Qt only when present.
const QStringList& qtFlagOptions() {
  static const QStringList names = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                    QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                    QStringLiteral("sync"),    QStringLiteral("testability")};
  return names;
}

// The file name of argv[0], e.g. "/usr/bin/kivo" gives "kivo"; with no arguments, or a path ending
// in a slash, the fixed program name stands in.
QString programName(const QStringList& arguments) {
  const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
  return name.isEmpty() ? QStringLiteral("kivo-monitor") : name;
}

// A non-empty value name makes the option take a value; hidden because helpText writes the usage
// itself rather than QCommandLineParser.
QCommandLineOption hidden(const QString& name, const QString& value = {}) {
  QCommandLineOption option(name, QString(), value);
  option.setFlags(QCommandLineOption::HiddenFromHelp);
  return option;
}

}  // namespace

QString helpText(const QString& program) {
  std::vector<Documented> user = userOptions();
  // Appended only to the help's copy: the parser registers each settings key from
  // AppSettings::keys() instead.
  user.push_back({QStringLiteral("SETTING"), QStringLiteral("VALUE"),
                  QStringLiteral("Any setting of settings.json for this run only, e.g. -showMenuBar NO "
                                 "(Booleans as YES/NO or 1/0).")});
  const std::pair<QString, std::vector<Documented>> sections[] = {
      {QStringLiteral("Options"),
       {{QStringLiteral("h, --help"), QString(), QStringLiteral("Prints this help and exits.")},
        {QStringLiteral("v, --version"), QString(), QStringLiteral("Prints the version and exits.")}}},
      {QStringLiteral("Launch options"), user},
      {QStringLiteral("Test options (for interface tests and screenshots)"), testOptions()},
  };
  // The left column: "-KIVODataDir DIR" for a value option, "-h, --help" for an entry without a
  // value.
  auto left = [](const Documented& option) {
    return option.value.isEmpty() ? QStringLiteral("-%1").arg(option.name)
                                  : QStringLiteral("-%1 %2").arg(option.name, option.value);
  };
  // The widest left column over all sections, so descriptions line up; leftJustified(width + 2)
  // keeps at least two spaces before each.
  qsizetype width = 0;
  for (const auto& [title, options] : sections) {
    for (const Documented& option : options) width = std::max(width, left(option).size());
  }
  QString text = QStringLiteral("Usage: %1 [options]\n").arg(program);
  text += QStringLiteral(
      "KIVO Monitor samples this computer every few seconds, keeps a local history, "
      "raises alerts and builds reports.\n");
  for (const auto& [title, options] : sections) {
    text += QLatin1Char('\n') + title + QStringLiteral(":\n");
    for (const Documented& option : options)
      text += QStringLiteral("  ") + left(option).leftJustified(width + 2) + option.description +
              QLatin1Char('\n');
  }
  text += QStringLiteral(
      "\nQt's own options (-platform NAME, -style NAME, -reverse, ...) are passed on to Qt. "
      "Without a display, run headless with QT_QPA_PLATFORM=offscreen.\n");
  return text;
}

Outcome parse(const QStringList& arguments) {
  const QString program = programName(arguments);
  QCommandLineParser parser;
  // "-KIVODataDir DIR" as the README writes it; "--KIVODataDir=DIR" reads the same.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(help);
  parser.addOption(version);
  // The monitor's options in registration order, launch and test options then settings keys; kept
  // because the launch arguments are rebuilt from it, which leaves Qt's options out.
  std::vector<QCommandLineOption> passed;
  for (const auto& list : {userOptions(), testOptions()}) {
    for (const Documented& option : list) passed.push_back(hidden(option.name, option.value));
  }
  for (const QString& key : AppSettings::keys()) passed.push_back(hidden(key, QStringLiteral("VALUE")));
  for (const QCommandLineOption& option : passed) parser.addOption(option);
  for (const QString& name : qtValueOptions()) parser.addOption(hidden(name, QStringLiteral("VALUE")));
  for (const QString& name : qtFlagOptions()) parser.addOption(hidden(name));

  Outcome outcome;
  QStringList list = arguments;
  // The parser takes the first element as the program, so an empty list would lose the first real
  // argument; the program name is supplied.
  if (list.isEmpty()) list << program;
  // The usage comes first: "--help --bogus" still helps.
  const bool parsed = parser.parse(list);
  if (parser.isSet(help)) {
    outcome.out = helpText(program);
    return outcome;
  }
  if (parser.isSet(version)) {
    outcome.out = QStringLiteral("KIVO Monitor %1\n").arg(BuildInfo::version());
    return outcome;
  }
  QString error;
  if (!parsed) {
    // QCommandLineParser's message for the failure, such as an unknown option.
    error = parser.errorText();
  } else if (!parser.positionalArguments().isEmpty()) {
    error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
  } else {
    // An empty value ("-KIVODataDir \"$UNSET\"") would read as none given: the default history.
    for (const auto& list : {userOptions(), testOptions()}) {
      for (const Documented& option : list) {
        // An option given with an empty value; only the first such option is reported, since error
        // is then no longer empty.
        if (error.isEmpty() && parser.values(option.name).contains(QString()))
          error = QStringLiteral("Empty value after '-%1'.").arg(option.name);
      }
    }
    // A misspelt section would open Overview without a word.
    for (const QString& section : parser.values(AppSections::kLaunchOption)) {
      // Each section value is checked; the first unknown one ends the loop with the list of known
      // names.
      if (!error.isEmpty() || AppSections::fromRawValue(section)) continue;
      QStringList known;
      for (const AppSection s : AppSections::allCases()) known << AppSections::rawValue(s);
      error = QStringLiteral("Unknown section '%1' after '-%2' (one of %3).")
                  .arg(section, AppSections::kLaunchOption, known.join(QStringLiteral(", ")));
      break;
    }
  }
  if (!error.isEmpty()) {
    // Usage errors exit with 2, e.g. "kivo: Unknown option 'x'. See kivo --help." on standard
    // error.
    outcome.exitStatus = 2;
    outcome.err = QStringLiteral("%1: %2 See %1 --help.\n").arg(program, error);
    return outcome;
  }
  outcome.starts = true;
  // Grouped by option in the order of passed, each option's values in the order given:
  // "--KIVODataDir=/h" comes out as "-KIVODataDir", "/h".
  outcome.launchArguments << list.first();
  for (const QCommandLineOption& option : passed) {
    for (const QString& value : parser.values(option)) {
      outcome.launchArguments << QLatin1Char('-') + option.names().first() << value;
    }
  }
  // Qt's options rebuilt the same way, values first and flags last, in the order of the two name
  // lists.
  outcome.qtArguments << list.first();
  for (const QString& name : qtValueOptions()) {
    for (const QString& value : parser.values(name)) outcome.qtArguments << QLatin1Char('-') + name << value;
  }
  for (const QString& name : qtFlagOptions()) {
    if (parser.isSet(name)) outcome.qtArguments << QLatin1Char('-') + name;
  }
  // Either one names where the window goes, so displayAdvice stays silent even when no display
  // variable is set.
  outcome.platformGiven = parser.isSet(QStringLiteral("platform")) || parser.isSet(QStringLiteral("display"));
  return outcome;
}

std::optional<QString> displayAdvice(const QString& qpaPlatform, const QString& display,
                                     const QString& waylandDisplay, bool platformGiven) {
  // Any one of these means Qt has somewhere to show; only when all are missing is the advice
  // given.
  if (platformGiven || !qpaPlatform.isEmpty() || !display.isEmpty() || !waylandDisplay.isEmpty())
    return std::nullopt;
  return QStringLiteral(
      "No display found (DISPLAY and WAYLAND_DISPLAY are not set): to run KIVO Monitor "
      "without one, start it as QT_QPA_PLATFORM=offscreen kivo-monitor, and it still "
      "records history.");
}

QString notPassedOn(const QStringList& keys, bool sectionPassed) {
  QStringList left;
  for (const QString& key : keys) {
    // The data folder is skipped because it chose the running instance; the section is skipped
    // only when that instance took it.
    if (key == LaunchOptions::kDataDir || (key == AppSections::kLaunchOption && sectionPassed)) continue;
    left << QLatin1Char('-') + key;
  }
  if (left.isEmpty()) return {};
  // Sorted so the sentence reads the same whatever order the options were given in.
  left.sort();
  return QStringLiteral("Not passed on to the running KIVO Monitor, as they apply only when it starts: %1.")
      .arg(left.join(QStringLiteral(", ")));
}

QString handOverNote(bool waylandWithoutToken, const QString& sectionTitle) {
  // Without the Wayland restriction the running window came forward; with it the note says either
  // what was opened in the window or only that it is open.
  if (!waylandWithoutToken)
    return QStringLiteral("KIVO Monitor is already running; brought its window forward.");
  if (sectionTitle.isEmpty()) return QStringLiteral("KIVO Monitor is already running; its window is open.");
  return QStringLiteral("KIVO Monitor is already running; opened %1 in its window.").arg(sectionTitle);
}

QString elsewhereNote(const QString& ownerPlace, const QString& ownPlace) {
  return QStringLiteral("KIVO Monitor is already running %1; its window cannot be shown %2.")
      .arg(ownerPlace, ownPlace);
}

unsigned long long openFilesToAsk(unsigned long long softLimit, unsigned long long hardLimit) {
  // Never lowers the soft limit: soft 1024 and hard 524288 ask 65536; soft 1024 and hard 4096 ask
  // 4096; soft 100000 and hard 1048576 keep 100000.
  return std::max(softLimit, std::min(hardLimit, kWantedOpenFiles));
}

std::optional<QString> openFilesAdvice(unsigned long long softLimit, unsigned long long hardLimit) {
  // Reached with the limit after raising; 64 or more open files says nothing.
  if (softLimit >= kFewestOpenFiles) return std::nullopt;
  return QStringLiteral(
             "KIVO Monitor needs at least %1 open files, but this session allows %2 (ulimit -n) "
             "and its hard limit %3: start it from a shell with a higher limit (ulimit -n %1).")
      .arg(kFewestOpenFiles)
      .arg(softLimit)
      .arg(hardLimit);
}

}  // namespace kivo::CommandLine
