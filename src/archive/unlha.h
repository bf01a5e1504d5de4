#pragma once
// The archiver's command-line interface: one command line per call, 0 on success.
#include "archive/lhaformat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace nubo::lha {

// Results of Unlha (0 = success).
enum ArchiverResult : int {
    ArcOk = 0,
    ArcUsage = 0x8001,        // the command line is not understood
    ArcCannotRead = 0x8002,   // archive missing or unreadable
    ArcDamaged = 0x8003,      // damaged header, data or CRC
    ArcCannotWrite = 0x8004,  // archive or file could not be written
    ArcRefused = 0x8005,      // a member would land outside the destination
    ArcNoMember = 0x8006,     // no member matches
    ArcCancelled = 0x8007,
};

struct ArchiverHooks {
    // Asked for a member's new name by "n" when the command line gives none; nullopt cancels.
    std::function<std::optional<QString>(const QString& member)> askNewName;
    // Called with each member (or file) name as it is processed; false stops.
    std::function<bool(const QString& name)> progress;
};

// Runs one command line ("l", "x", "a", "u", "m", "d", "n"; tokens separated by blanks, a
// token in double quotes may hold blanks; a token ending in '/' names the base folder; "-n"
// switches off progress). *output receives the listing of "l" and, on failure, the reason.
[[nodiscard]] int Unlha(const QString& commandLine, QString* output, const ArchiverHooks& hooks = {});
[[nodiscard]] int Unlha(const QStringList& tokens, QString* output, const ArchiverHooks& hooks = {});

// Splits a command line at single blanks; "..." keeps blanks (a doubled quote stands for one).
// Empty tokens (two blanks in a row) are kept as empty strings.
QStringList SplitCommandLine(const QString& line);
// Joins tokens with single blanks, quoting those that hold a blank or a quote.
QString JoinCommandLine(const QStringList& tokens);
QString QuoteToken(const QString& token);

// The listing text of "l": a header line, a separator line starting with "--", one 74-character
// line per member (lines end in CR LF, so entries are 76 characters apart and the first one 78
// after the separator), a closing separator and a total line.
QString BuildListing(const QList<Entry>& entries);

// The entries a view shows for a listing: from 78 characters after the first "--", every 76
// characters while the two characters there are not "--", each the 59 characters from there.
QStringList ParseListing(const QString& output);
// A listed entry's member name: the entry text trimmed, up to its first blank.
QString ListingMemberName(const QString& entry);

// Our archiver's version times 100, and its name as the version box shows it.
int ArchiverVersion();
QString ArchiverName();

} // namespace nubo::lha
