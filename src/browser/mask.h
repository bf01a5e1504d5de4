#pragma once
#include "core/liststate.h"

#include <QList>
#include <QString>

namespace nubo {

class IniStore;

// Mask flags 1 to 28: flag 1 is the mask mode, flag j the tick of mask extension j - 1.
// Element 0 is unused so that indices match the stored field order.
using MaskFlags = QList<int>;
constexpr int kMaskFlagCount = 28;

// Fills flags 1 to count from a comma-separated text; a field that is not a number leaves
// its flag unchanged.
void ParseMaskFlags(const QString& text, MaskFlags& flags, int count);
// The stored form: 28 fields separated by commas.
QString MaskFlagsText(const MaskFlags& flags);

struct MaskSettings {
    MaskFlags flags;
    bool useTyped = false;
    QString typed;
};
// The mask as the settings file holds it.
MaskSettings MaskIniFileGet(const IniStore& ini);
// Writes Mask, Maskchk2 and Ftype.
void MaskIniFileSave(IniStore& ini, const MaskSettings& m);

// Recomputes the extensions, the no-extension pass and whether pictures can pass.
void selectFileTypeStore(
    MaskState& mask, const QStringList& maskExtensionList, const MaskFlags& flags, bool useTyped, const QString& typed);
// Mode from flag 1, then selectFileTypeStore: what the loader runs at start.
void ApplyMaskSettings(MaskState& mask, const QStringList& maskExtensionList, const MaskSettings& m);

// Whether a listed name passes the mask.
bool PassesMask(const MaskState& mask, const QString& name);

} // namespace nubo
