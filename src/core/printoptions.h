#pragma once
// The [PrintOption] keys of list printing, read and written as one group.
#include "core/settings.h"

namespace nubo {

class IniStore;

// The list-print font size is kept to 1 to 327 points (stored times 100 in 16 bits).
inline double ClampFontSize(double points) { return points < 1 ? 1 : points > 327 ? 327 : points; }
// The [PrintOption] keys; the options dialog reads the picture box with a default of 100.
PrintOptions ReadPrintOptions(const IniStore& ini, int boxDefault = 140);
// Writes them in the order the options dialog does.
void WritePrintOptions(IniStore& ini, const PrintOptions& po);

// The Windows Japanese fonts that settings and files name, mapped onto the installed Japanese
// fonts (once per process).
void InstallFontSubstitutes();

} // namespace nubo
