/*
 * Implements the archiver's command-line front end: a line is split into tokens, the command
 * letter and archive path are taken from the front, an optional base folder and member or file
 * names follow, and each command is passed to ReadEntries, Extract, Add, Delete or Rename.
 * Failures become result codes, either given to Fail by the caller or matched from words in the
 * error text, and the text goes to *output. The "l" command renders a fixed-width listing with CR
 * LF line ends, which ParseListing reads back by character offsets, so the widths here and the
 * offsets there must change together.
 */
#include "archive/unlha.h"

#include "archive/lharchive.h"
#include "core/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace nubo::lha {

namespace {

// Header, member and total lines are all padded or cut to this width; ParseListing steps 76
// characters per line, so changing it moves every offset.
constexpr int kLineWidth = 74; // + CR LF = 76
constexpr int kNameWidth = 24;

QString Pad(const QString& s, int width, bool right)
{
    // Example: Pad("abcdef", 4, false) gives "abcd"; Pad("ab", 4, true) gives "  ab".
    if (s.size() >= width)
        return s.left(width);
    return right ? s.rightJustified(width) : s.leftJustified(width);
}

QString Ratio(std::uint64_t packed, std::uint64_t size)
{
    // An empty file would divide by zero, so it gets a fixed six-character value.
    if (size == 0)
        return QStringLiteral("  0.0%");
    // Capped at 999.9 so the text never exceeds the six-character column; 512 packed of 1024 gives
    // "50.0%", padded to " 50.0%".
    const double r = std::min(999.9, 100.0 * static_cast<double>(packed) / static_cast<double>(size));
    return Pad(QString::number(r, 'f', 1) + QLatin1Char('%'), 6, true);
}

QString EntryLine(const QString& name, std::uint64_t size, std::uint64_t packed, const QString& date,
                  const QString& method)
{
    // A name longer than its column pushes the rest right; the line keeps its width, so a very
    // long name is cut in the listing (the view takes member names from the archive itself).
    QString line = name.size() >= kNameWidth ? name + QLatin1Char(' ') : Pad(name, kNameWidth, false) + QLatin1Char(' ');
    // With the 24-character name column, a 10-character size, 6-character ratio, 14-character
    // date, a five-character method and a 10-character packed size, the blanks bring the line to
    // exactly 74 characters.
    line += Pad(QString::number(size), 10, true) + QLatin1Char(' ') + Ratio(packed, size) + QLatin1Char(' ') + date +
            QLatin1Char(' ') + method + QLatin1Char(' ') + Pad(QString::number(packed), 10, true);
    // When the name overflows, the whole line becomes the name alone: a 30-character name yields
    // an 80-character line, which is replaced by the name padded to 74, dropping sizes and date.
    if (line.size() > kLineWidth)
        line = name.size() > kLineWidth ? name.left(kLineWidth) : Pad(name, kLineWidth, false);
    return Pad(line, kLineWidth, false);
}

int ResultFor(const QString& error)
{
    // Words are tested in this order and the first match wins, so an error holding both
    // "cancelled" and "written" counts as cancelled; text matching none counts as unreadable.
    if (error.contains(QLatin1String("refused")) || error.contains(QLatin1String("not followed")))
        return ArcRefused;
    if (error.contains(QLatin1String("no such member")))
        return ArcNoMember;
    if (error.contains(QLatin1String("cancelled")))
        return ArcCancelled;
    if (error.contains(QLatin1String("written")) || error.contains(QLatin1String("trash")))
        return ArcCannotWrite;
    if (error.contains(QLatin1String("CRC")) || error.contains(QLatin1String("header")) ||
        error.contains(QLatin1String("damaged")) || error.contains(QLatin1String("ends")) ||
        error.contains(QLatin1String("method")))
        return ArcDamaged;
    return ArcCannotRead;
}

int Fail(QString* output, const QString& error, int code = 0)
{
    if (output)
        *output = error;
    // A zero code means the result is read from the error text.
    return code ? code : ResultFor(error);
}

bool IsFolderToken(const QString& t)
{
    // Both slash kinds count, so "out\" names a base folder just as "out/" does.
    return t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\'));
}

} // namespace

QStringList SplitCommandLine(const QString& line)
{
    QStringList tokens;
    QString cur;
    // quoted remembers that the current token had quotes, so a final "" still yields an empty
    // token.
    bool quoted = false, inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote adds one quote character and does not end the
                // quoting.
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote may open in the middle of a token: ab"c d"e gives the single token abc de.
            inQuotes = quoted = true;
        } else if (c == QLatin1Char(' ')) {
            // Each blank ends a token, even right after another blank, so "a  b" gives a, an empty
            // token and b.
            tokens << cur;
            cur.clear();
            quoted = false;
        } else {
            cur += c;
        }
    }
    // An empty line gives no tokens, while a line ending in a blank gives a final empty token: "a
    // " gives a and an empty string.
    if (!cur.isEmpty() || quoted || !tokens.isEmpty())
        tokens << cur;
    return tokens;
}

QString QuoteToken(const QString& token)
{
    // A token holding a quote is wrapped and its quotes doubled: a"b becomes "a""b", which
    // SplitCommandLine turns back into a"b.
    if (!token.contains(QLatin1Char(' ')) && !token.contains(QLatin1Char('"')))
        return token;
    return QLatin1Char('"') + QString(token).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString JoinCommandLine(const QStringList& tokens)
{
    QStringList q;
    for (const QString& t : tokens)
        q << QuoteToken(t);
    return q.join(QLatin1Char(' '));
}

QString BuildListing(const QList<Entry>& entries)
{
    const QString crlf = QStringLiteral("\r\n");
    QString out;
    out += Pad(QStringLiteral(" Name"), kNameWidth, false) + QLatin1Char(' ') + QStringLiteral("  Original") +
           QStringLiteral("  Ratio") + QStringLiteral(" Date     Time ") + QStringLiteral("Method") +
           QStringLiteral("    Packed");
    out = Pad(out, kLineWidth, false) + crlf;
    const QString sep = QString(kLineWidth + 2, QLatin1Char('-')); // 76 characters, then CR LF
    out += sep + crlf;
    std::uint64_t total = 0, totalPacked = 0;
    for (const Entry& e : entries) {
        // Modification times are shown in local time in a 14-character form, matching the date
        // column.
        const QString date = QDateTime::fromSecsSinceEpoch(e.mtime).toString(QStringLiteral("yy-MM-dd hh:mm"));
        // A trailing slash marks folders in the listing.
        const QString name = e.isDirectory() ? e.path + QLatin1Char('/') : e.path;
        out += EntryLine(name, e.size, e.packedSize, date, QString::fromLatin1(e.methodId)) + crlf;
        total += e.size;
        totalPacked += e.packedSize;
    }
    out += sep + crlf;
    // The total line reuses EntryLine with a blank date and method so its columns line up with the
    // member lines.
    out += EntryLine(QStringLiteral("%1 files").arg(entries.size()), total, totalPacked, QString(14, QLatin1Char(' ')),
                     QStringLiteral("     ")) + crlf;
    return out;
}

QStringList ParseListing(const QString& output)
{
    QStringList entries;
    // Offsets count from the first "--", which is the separator line, because the header holds no
    // double dash.
    const qsizetype sep = output.indexOf(QLatin1String("--"));
    if (sep < 0)
        return entries;
    // 78 skips the 76-dash separator and its CR LF; each later entry is 76 further on, a
    // 74-character line plus CR LF.
    qsizetype pos = sep + 78;
    // The first position is always taken; later ones while no separator stands there.
    bool first = true;
    while (pos < output.size()) {
        // The closing separator stops the walk, so the total line is never taken as an entry.
        if (!first && output.mid(pos, 2) == QLatin1String("--"))
            break;
        entries << output.mid(pos, 59);
        first = false;
        pos += 76;
    }
    return entries;
}

QString ListingMemberName(const QString& entry)
{
    // Example: "  a.txt      1024 ..." gives "a.txt".
    const QString t = entry.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.left(blank);
}

int ArchiverVersion()
{
    return 100;
}

QString ArchiverName()
{
    return QStringLiteral("nubo LHA");
}

int Unlha(const QString& commandLine, QString* output, const ArchiverHooks& hooks)
{
    return Unlha(SplitCommandLine(commandLine), output, hooks);
}

int Unlha(const QStringList& rawTokens, QString* output, const ArchiverHooks& hooks)
{
    QStringList tokens;
    bool quiet = false;
    // Empty tokens and every "-n" are dropped wherever they stand, so "-n" may even come before
    // the command letter.
    for (const QString& t : rawTokens) {
        if (t.isEmpty())
            continue; // two blanks in a row
        if (t == QLatin1String("-n")) {
            quiet = true;
            continue;
        }
        tokens << t;
    }
    if (tokens.size() < 2)
        return Fail(output, QStringLiteral("usage: COMMAND ARCHIVE [BASE/] [NAME...]"), ArcUsage);
    // Only the command letter is folded to lower case; the archive path keeps its case.
    const QString cmd = tokens[0].toLower();
    const QString archive = tokens[1];
    QString base;
    QStringList names;
    // A folder token counts as base only before the first name: "x arc.lzh out/ a.txt" sets base
    // out/, while "x arc.lzh a.txt out/" takes out/ as a second name.
    for (qsizetype i = 2; i < tokens.size(); ++i) {
        if (IsFolderToken(tokens[i]) && names.isEmpty())
            base = tokens[i];
        else
            names << tokens[i];
    }
    ExtractOptions xo;
    // In quiet runs the progress hook stays unset, so no progress callback is made.
    if (!quiet)
        xo.progress = hooks.progress;
    QString error;

    if (cmd == QLatin1String("l")) {
        QList<Entry> entries;
        if (!ReadEntries(archive, &entries, &error))
            return Fail(output, error);
        if (output)
            *output = BuildListing(entries);
        return ArcOk;
    }
    if (cmd == QLatin1String("x") || cmd == QLatin1String("e")) {
        // Without a base folder, members go beside the archive, into the folder of its absolute
        // path.
        const QString dest = base.isEmpty() ? DirectoryPart(AbsoluteFromCurrent(archive)) : base;
        QStringList patterns;
        for (const QString& n : names)
            patterns << n;
        if (!Extract(archive, dest, patterns, &error, xo))
            return Fail(output, error);
        return ArcOk;
    }
    if (cmd == QLatin1String("a") || cmd == QLatin1String("u") || cmd == QLatin1String("m")) {
        if (names.isEmpty())
            return Fail(output, QStringLiteral("no file to add"), ArcUsage);
        QList<AddItem> items;
        for (const QString& n : names) {
            AddItem item;
            // A relative name with a base folder is read from under the base and stored under the
            // name as given.
            if (!base.isEmpty() && !QDir::isAbsolutePath(n)) {
                item.sourcePath = QDir(base).filePath(n);
                item.memberName = n;
            } else {
                item.sourcePath = n;
                const QString rel = base.isEmpty() ? QString() : QDir(base).relativeFilePath(n);
                // Otherwise the member name is the path relative to base when the file lies inside
                // it, else the bare file name: with base /home/u/, /home/u/docs/a.txt gives
                // docs/a.txt, while /tmp/b.txt gives b.txt.
                item.memberName = (!rel.isEmpty() && !rel.startsWith(QLatin1String(".."))) ? rel : QFileInfo(n).fileName();
            }
            items << item;
        }
        // Progress is asked for every item before Add runs, so a false answer cancels before the
        // archive is touched.
        if (!quiet && hooks.progress)
            for (const AddItem& i : items)
                if (!hooks.progress(i.memberName))
                    return Fail(output, QStringLiteral("cancelled"), ArcCancelled);
        const AddMode mode = cmd == QLatin1String("a") ? AddMode::Add
                             : cmd == QLatin1String("u") ? AddMode::Update
                                                         : AddMode::Move;
        QString archivePath = archive;
        if (!Add(archivePath, items, mode, &error))
            return Fail(output, error);
        return ArcOk;
    }
    if (cmd == QLatin1String("d")) {
        if (names.isEmpty())
            return Fail(output, QStringLiteral("no member to delete"), ArcUsage);
        QStringList patterns;
        for (const QString& n : names)
            patterns << n;
        if (!Delete(archive, patterns, &error))
            return Fail(output, error);
        return ArcOk;
    }
    if (cmd == QLatin1String("n")) {
        if (names.isEmpty())
            return Fail(output, QStringLiteral("no member to rename"), ArcUsage);
        const QString member = names[0];
        QString newName;
        // A second name on the line is used as the new name without asking; with one name,
        // askNewName is called, and a missing hook counts as a cancel.
        if (names.size() >= 2) {
            newName = names[1];
        } else {
            const std::optional<QString> asked = hooks.askNewName ? hooks.askNewName(member) : std::nullopt;
            if (!asked)
                return Fail(output, QStringLiteral("cancelled"), ArcCancelled);
            newName = *asked;
        }
        // Renaming to the same name succeeds without writing the archive.
        if (newName == member)
            return ArcOk;
        if (!Rename(archive, member, newName, &error))
            return Fail(output, error);
        return ArcOk;
    }
    // Any other letter is a usage error that names the command as typed.
    return Fail(output, QStringLiteral("unknown command ") + tokens[0], ArcUsage);
}

} // namespace nubo::lha
