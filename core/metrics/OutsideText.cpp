#include "metrics/OutsideText.h"

#include <QStringView>

namespace kivo::OutsideText {

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

bool isLineBreak(char32_t c) {
  return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

enum class Kind { plain, lineBreak, tab, control, format, rightToLeft };

Kind kindOf(char32_t c) {
  // Most text is ASCII letters and punctuation: decided without a table look-up.
  if (c >= 0x20 && c < 0x7F) return Kind::plain;
  if (isLineBreak(c)) return Kind::lineBreak;
  if (c == u'\t') return Kind::tab;
  switch (QChar::category(c)) {
    case QChar::Other_Control:
      return Kind::control;
    case QChar::Other_Format:
      return Kind::format;
    default:
      break;
  }
  switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
      return Kind::rightToLeft;
    default:
      return Kind::plain;
  }
}

// The code point at i, moving i past it; a lone surrogate stands for itself.
char32_t nextCodePoint(const QString& text, qsizetype& i) {
  const QChar first = text[i++];
  if (first.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate()) {
    return QChar::surrogateToUcs4(first, text[i++]);
  }
  return first.unicode();
}

bool isBlank(QStringView text) {
  for (const QChar c : text) {
    if (!c.isSpace()) return false;
  }
  return true;
}

// Whether the isolates that visible() puts around a right-to-left name are kept as they are: only
// in text the monitor composed from names already shown. In raw outside text they are the name's
// own and show as code points, so "\u2068سلام\u2069" never reads like "سلام".
enum class Isolates { shown, kept };

// Where an isolate that visible() itself puts around a name ends: a first-strong isolate at
// `from`, holding right-to-left text without a control or format character of its own, and
// closed. Such an isolate can reorder nothing outside it and hides nothing inside it. Returns the
// index past its PDI, or -1 (always where the isolates are shown).
qsizetype ownIsolateEnd(const QString& text, qsizetype from, Isolates isolates) {
  if (isolates == Isolates::shown || text[from] != QChar(kFirstStrongIsolate)) return -1;
  bool rightToLeft = false;
  for (qsizetype i = from + 1; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    if (c == kPopDirectionalIsolate) return rightToLeft ? i : -1;
    switch (kindOf(c)) {
      case Kind::rightToLeft:
        rightToLeft = true;
        break;
      case Kind::plain:
        break;
      default:
        return -1;
    }
  }
  return -1;
}

// The marks a locale puts into its own numbers (the Arabic letter mark after a percent sign or
// before a minus, the left-to-right and right-to-left marks): in composed text they are ours, as
// the names in it were shown before. They have no width and set the direction of the figure
// around them only, so they can hide and reorder nothing.
bool isOwnMark(char32_t c, Isolates isolates) {
  return isolates == Isolates::kept && (c == 0x061C || c == 0x200E || c == 0x200F);
}

bool needsChange(const QString& text, Isolates isolates) {
  if (isBlank(text)) return true;
  for (qsizetype i = 0; i < text.size();) {
    if (const qsizetype end = ownIsolateEnd(text, i, isolates); end > 0) {
      i = end;
      continue;
    }
    const char32_t c = nextCodePoint(text, i);
    if (kindOf(c) != Kind::plain && !isOwnMark(c, isolates)) return true;
  }
  return false;
}

QString visible(const QString& text, Isolates isolates) {
  if (!needsChange(text, isolates)) return text;
  QString shown;
  shown.reserve(text.size() + 16);
  bool rightToLeft = false;
  for (qsizetype i = 0; i < text.size();) {
    if (const qsizetype end = ownIsolateEnd(text, i, isolates); end > 0) {
      shown += QStringView(text).sliced(i, end - i);
      i = end;
      continue;
    }
    const qsizetype start = i;
    const char32_t c = nextCodePoint(text, i);
    switch (kindOf(c)) {
      case Kind::lineBreak:
        // A CR LF pair is one break.
        if (c == u'\r' && i < text.size() && text[i] == u'\n') ++i;
        shown += QChar(0x21B5);  // ↵
        break;
      case Kind::tab:
        shown += QChar(0x21E5);  // ⇥
        break;
      case Kind::control:
        shown += QChar::ReplacementCharacter;
        break;
      case Kind::format:
        if (isOwnMark(c, isolates)) {
          shown += QStringView(text).sliced(start, i - start);
          break;
        }
        shown += QChar(0x2039);  // ‹
        shown += QStringLiteral("U+");
        shown += QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0');
        shown += QChar(0x203A);  // ›
        break;
      case Kind::rightToLeft:
        rightToLeft = true;
        shown += QStringView(text).sliced(start, i - start);
        break;
      case Kind::plain:
        shown += QStringView(text).sliced(start, i - start);
        break;
    }
  }
  if (rightToLeft) {
    shown.prepend(QChar(kFirstStrongIsolate));
    shown.append(QChar(kPopDirectionalIsolate));
  } else if (isBlank(text)) {
    shown.prepend(QChar(0x201C));  // “
    shown.append(QChar(0x201D));   // ”
  }
  return shown;
}

}  // namespace

bool needsChange(const QString& text) {
  return needsChange(text, Isolates::shown);
}

QString visible(const QString& text) {
  return visible(text, Isolates::shown);
}

QString visibleComposed(const QString& text) {
  return visible(text, Isolates::kept);
}

QString visibleComposedCell(const QString& text) {
  return text.isEmpty() ? text : visible(text, Isolates::kept);
}

QString visibleInQuotes(const QString& text) {
  QString shown = visible(text);
  // visible() quoted it: its first and last characters are the marks it added.
  if (isBlank(text)) return shown.sliced(1, shown.size() - 2);
  return shown;
}

QString visibleCell(const QString& text) {
  return text.isEmpty() ? text : visible(text);
}

}  // namespace kivo::OutsideText
