/*
 * Turns format codes and depths into display text: FormatName returns the table record's name, or
 * an empty string for an unknown code, and ColourName gives a fixed label for each of the five
 * surface depths.
 */
#include "imaging/formatnames.h"

#include "imaging/formattable.h"

namespace nubo {

QString FormatName(int code)
{
    const FormatRecord* r = FindFormat(code);
    return r ? QString::fromUtf8(r->name) : QString();
}

QString ColourName(int bits)
{
    switch (bits) {
    case 1:
        return QStringLiteral("ﾓﾉｸﾛ");
    case 4:
        return QStringLiteral("16");
    case 8:
        return QStringLiteral("256");
    case 16:
        return QStringLiteral("64K");
    case 24:
        return QStringLiteral("16M");
    default:
        return QString();
    }
}

} // namespace nubo
