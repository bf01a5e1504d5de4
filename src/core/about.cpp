/*
 * Builds the program title and the about box's text lines: the screen size with a colour count,
 * physical memory from /proc/meminfo with thousands separators, and the version.
 */
#include "core/about.h"

#include <QFile>

namespace nubo {

QString ProgramTitle()
{
    return QStringLiteral("クヌア (ヌボ)");
}

QString AboutScreenLine(int width, int height, int colorBits)
{
    QString colours;
    // Only 4, 8 and 16 bits and anything above 23 get a count; other depths, e.g. 15, leave the
    // parentheses holding just 色. 1920, 1080, 32 gives "1920 x 1080  (16M色)".
    if (colorBits == 4)
        colours = QStringLiteral("16");
    else if (colorBits == 8)
        colours = QStringLiteral("256");
    else if (colorBits == 16)
        colours = QStringLiteral("64K");
    else if (colorBits > 23)
        colours = QStringLiteral("16M");
    return QStringLiteral("スクリーンサイズ   :") + QLatin1Char(' ') + QString::number(width) + QStringLiteral(" x")
        + QLatin1Char(' ') + QString::number(height) + QStringLiteral("  (") + colours + QStringLiteral("色)");
}

static QString grouped(std::uint64_t v)
{
    QString digits = QString::number(v);
    // Commas go in from the right every three digits: 1234567 becomes "1234,567", then
    // "1,234,567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

QString AboutMemoryText(std::uint64_t total, std::uint64_t available)
{
    return QStringLiteral("全体の物理メモリ：") + grouped(total) + QStringLiteral("byte\r\n") + QStringLiteral("空きの物理メモリ：")
        + grouped(available) + QStringLiteral("byte");
}

bool PhysicalMemory(std::uint64_t* total, std::uint64_t* available)
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool haveTotal = false, haveAvail = false;
    // /proc files report no size, so read until the end rather than testing atEnd().
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const auto kb = [&](const char* key) -> std::uint64_t {
            QByteArray rest = line.mid(int(qstrlen(key))).trimmed();
            rest = rest.left(rest.indexOf(' '));
            // The first word after the key is the figure in kB, turned into bytes: "MemTotal:
            // 16384 kB" gives 16777216. A missing or malformed number gives 0.
            return rest.toULongLong() * 1024;
        };
        if (line.startsWith("MemTotal:")) {
            *total = kb("MemTotal:");
            haveTotal = true;
        } else if (line.startsWith("MemAvailable:")) {
            *available = kb("MemAvailable:");
            haveAvail = true;
        }
    }
    // True only when both keys were found, though a key found alone has still been written to its
    // output.
    return haveTotal && haveAvail;
}

QString AboutVersionText()
{
    return QStringLiteral("V1.28.2");
}

} // namespace nubo
