/*
 * Stateless helpers shared by the windows. They parse a leading number, filter keys typed into
 * numeric fields and draw a percentage bar. Others show error boxes through the Prompter, convert
 * twips to pixels from the primary screen's resolution and split tab- or comma-separated fields.
 * The last two place windows inside a screen work area. The twips conversions ask the screen on
 * every call.
 */
#include "core/routines.h"

#include <QRect>
#include <algorithm>

#include "core/errors.h"
#include "core/prompter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace nubo {

double LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
    };
    skipBlanks();
    double sign = 1;
    // One sign is taken. Blanks (not tabs) inside the number are skipped and only ASCII digits
    // count; a second dot or any other character ends it. " -1 2.5x" gives -12.5, "1.2.3" gives
    // 1.2, an empty text 0.
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        sign = text[i] == QLatin1Char('-') ? -1 : 1;
        ++i;
    }
    double v = 0, scale = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            if (scale == 0)
                v = v * 10 + (c.unicode() - '0');
            else {
                v += (c.unicode() - '0') * scale;
                scale /= 10;
            }
        } else if (c == QLatin1Char('.') && scale == 0) {
            scale = 0.1;
        } else if (c != QLatin1Char(' ')) {
            break;
        }
    }
    return sign * v;
}

int NumericKeyFilter(const QString& text, int selStart, int selLength, int key, float minimum, float maximum)
{
    const QChar ch(key);
    selStart = qBound(0, selStart, int(text.size()));
    selLength = qBound(0, selLength, int(text.size()) - selStart);
    // Digits and "-" are judged by the text they would produce, replacing the selection. With
    // "12", the caret at 2 and a maximum of 100, typing 5 makes "125" and is refused by returning
    // 0.
    if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('-')) {
        const QString result = text.left(selStart) + ch + text.mid(selStart + selLength);
        const double v = LeadingNumber(result);
        if (v < minimum || v > maximum)
            key = 0;
    } else if (ch == QLatin1Char('.')) {
        if (text.contains(QLatin1Char('.')))
            key = 0;
    } else if (key != 8) {
        key = 0;
    }
    // A minus is accepted only at the start and only once.
    if (ch == QLatin1Char('-') && (selStart != 0 || text.contains(QLatin1Char('-'))))
        key = 0;
    return key;
}

void DrawPercentBar(QPainter& painter, const QRect& box, double done, double total)
{
    // A zero or negative total shows 0%; the share is then clamped to 0..100.
    double p = total > 0 ? done / total * 100.0 : 0.0;
    if (p > 100)
        p = 100;
    if (p < 0)
        p = 0;
    painter.fillRect(box, painter.background());
    painter.fillRect(QRectF(box.left(), box.top(), box.width() / 100.0 * p, box.height()), QColor(0, 255, 0));
    // RoundEven makes 12.5% read "12%".
    const QString text = QString::number(RoundEven(p)) + QLatin1Char('%');
    const QFontMetrics fm(painter.font());
    const int x = box.left() + (box.width() - fm.horizontalAdvance(text)) / 2;
    const int y = box.top() + (box.height() - fm.height()) / 2 + fm.ascent();
    painter.drawText(x, y, text);
}

QString OperationTitle(int code)
{
    switch (code) {
    case 10: return QStringLiteral("ディレクトリの複写");
    case 11: return QStringLiteral("ファイルの複写");
    case 20: return QStringLiteral("ディレクトリの削除");
    case 21: return QStringLiteral("ファイルの削除");
    case 30: return QStringLiteral("ディレクトリの移動");
    case 31: return QStringLiteral("ファイルの移動");
    case 40: return QStringLiteral("選択の条件");
    case 41: return QStringLiteral("非選択の条件");
    case 50: return QStringLiteral("複写の確認");
    case 51: return QStringLiteral("削除の確認");
    case 52: return QStringLiteral("移動の確認");
    case 53: return QStringLiteral("複写・削除・移動の確認");
    // Any code not listed gets the fallback title.
    default: return QStringLiteral("ﾌｧｲﾙの編集ｴﾗｰ");
    }
}

void ShowErrorBox(Prompter& prompter, int number, QString& title, int operationCode)
{
    // A cancellation shows nothing and leaves the title as it was.
    if (number == ErrCancelled)
        return;
    const QString text = ErrorDescription(number) + QStringLiteral(".\r\n\r\n");
    // The title is filled in through the reference, so the caller keeps the one shown.
    if (title.isEmpty())
        title = OperationTitle(operationCode);
    prompter.Ask(text, Buttons::Ok, Icon::None, title);
}

static double twipsPerPixel(bool horizontal)
{
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    // Without an application or screen, 96 dpi is assumed; that or a zero resolution gives 1440 /
    // 96 = 15 twips per pixel.
    const double dpi = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double TwipsPerPixelX() { return twipsPerPixel(true); }
double TwipsPerPixelY() { return twipsPerPixel(false); }

int RoundEven(double v)
{
    // Under the default rounding mode halves go to even: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// At TABs when the text holds any (every piece a field, empty ones too); else at commas outside
// double quotes, a quoted part ending at a quote before a comma or at the end (a quote elsewhere
// is text), and an empty last field dropped. Fields keep their blanks.
QStringList SplitFields(const QString& text)
{
    if (text.contains(QLatin1Char('\t')))
        return text.split(QLatin1Char('\t'));
    const QChar separator = QLatin1Char(',');
    QStringList out;
    QString cur;
    bool quoted = false;
    const QChar quote = QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quoted && c == quote) {
            quoted = true;
        } else if (quoted && c == quote) {
            // A quote closes the field only before a separator or at the end; else it is text.
            if (i + 1 == text.size() || text[i + 1] == separator) {
                out << cur;
                cur.clear();
                quoted = false;
                // The index also steps over the separator after the closing quote: a,"b,c",d gives
                // a, "b,c" and d.
                ++i;
            } else {
                cur += c;
            }
        } else if (!quoted && c == separator) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // "a," gives just "a", while "a,," gives "a" and one empty field.
    if (!cur.isEmpty())
        out << cur;
    return out;
}

int TwipsToPixels(int twips)
{
    // At 96 dpi, 1440 twips give 96 pixels.
    return RoundEven(twips / TwipsPerPixelX());
}

} // namespace nubo

namespace nubo {

QRect KeepInsideWorkArea(const QRect& outer, const QRect& area)
{
    if (area.isEmpty())
        return outer;
    // Bounding the size first keeps the clamp's upper limit at or above its lower one. A 400-wide
    // window at x 1800 in a 1920-wide area moves to x 1520.
    QRect r(outer.topLeft(), outer.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.left() + area.width() - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.top() + area.height() - r.height()));
    return r;
}

QRect FirstMainWindowRect(const QRect& area)
{
    // A 1920×1080 area gives a 1344×810 window, offset 288 and 135 to centre it.
    const QSize size(area.width() * 7 / 10, area.height() * 3 / 4);
    return QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

} // namespace nubo
