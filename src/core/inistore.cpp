/*
 * Keeps the settings file as a list of lines. refresh reloads the list whenever the file's
 * modification time or size changes, and sections and keys are found and edited in place. Reads go
 * through refresh, findSection, findKey and valueOf. Writes edit the lines and then save the whole
 * text through WriteFileAtomically; while a batch is open, the save waits for the last EndBatch. A
 * file found but not read whole is marked incomplete and is never saved over.
 */
#include "core/inistore.h"

#include "core/filenames.h"
#include "core/textfile.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

Q_LOGGING_CATEGORY(lcIni, "nubo.settings", QtInfoMsg)

namespace {
constexpr int kMaxString = 255;

// Gives the name between '[' and the first ']', trimmed. "[]" or a line with no ']' gives an empty
// name.
QString sectionNameOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) ) {
        const qsizetype end = t.indexOf(QLatin1Char(']'));
        if (end > 0)
            return t.mid(1, end - 1).trimmed();
    }
    return QString();
}

// Any line starting with '[' counts as a section boundary, even a malformed one, so findKey and
// insertion stop there.
bool isSectionLine(const QString& line)
{
    return line.trimmed().startsWith(QLatin1Char('['));
}
} // namespace

IniStore::IniStore(QString path) : path_(std::move(path)) {}

void IniStore::setPath(const QString& path)
{
    path_ = path;
    loaded_ = false;
}

// Inside an open batch, the loaded lines are kept as they are, so edits held only in memory are
// not lost to a reload.
void IniStore::refresh() const
{
    if (batch_ > 0 && loaded_)
        return;
    bool carried = true;
    const QByteArray native = NativeName(path_, &carried);
    struct stat st;
    // A path that cannot be turned into bytes is treated as missing, and complete_ then stays
    // false, so it is never written.
    const bool exists = carried && !native.isEmpty() && ::stat(native.constData(), &st) == 0;
    const QDateTime stamp = exists ? QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000)
                                   : QDateTime();
    // The reload is skipped when the file is unchanged: the same stamp (to the millisecond) and
    // size, or still absent after a load that found it absent (size_ -1).
    if (loaded_ && (exists ? (stamp == stamp_ && st.st_size == size_) : size_ < 0))
        return;
    lines_.clear();
    crlf_ = false;
    size_ = -1;
    stamp_ = QDateTime();
    // A file that is missing may be made; one that is there but not read whole (unreadable, not
    // a plain file, larger than the cap) is never written over.
    complete_ = !exists && carried;
    if (exists) {
        // Opened without waiting, so that a FIFO in its place cannot hang the start.
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat fst;
        if (fd >= 0 && ::fstat(fd, &fst) == 0 && S_ISREG(fst.st_mode)) {
            const qint64 want = std::min<qint64>(fst.st_size, kMaxIniBytes);
            QByteArray bytes(want, Qt::Uninitialized);
            qint64 got = 0;
            while (got < want) {
                const ssize_t n = ::read(fd, bytes.data() + got, size_t(want - got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += n;
            }
            bytes.truncate(got);
            // For example, a 2 MiB file has want 1 MiB; got reaches want but not st_size, so
            // complete_ is false.
            complete_ = got == fst.st_size && fst.st_size <= kMaxIniBytes;
            if (!complete_) {
                // The part that was read still gives its values; a cut last line does not.
                const qsizetype nl = bytes.lastIndexOf('\n');
                // A partial line after the last newline is dropped; with no newline at all,
                // nothing is kept.
                bytes.truncate(nl < 0 ? 0 : nl + 1);
                qCWarning(lcIni) << "settings file not read whole, it will not be written:" << path_;
            }
            // The line ending is remembered so that save writes the same one; one CRLF anywhere
            // makes the whole file CRLF.
            crlf_ = bytes.contains("\r\n");
            QString text = DecodeText(bytes);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            lines_ = text.split(QLatin1Char('\n'));
            // The empty piece after a final newline is removed, so each save does not add one more
            // blank line.
            if (!lines_.isEmpty() && lines_.last().isEmpty())
                lines_.removeLast();
            size_ = fst.st_size;
            stamp_ = stamp;
        } else {
            qCWarning(lcIni) << "settings file cannot be read, it will not be written:" << path_;
        }
        if (fd >= 0)
            ::close(fd);
    }
    loaded_ = true;
}

// Lookup is case-insensitive and takes the first match, so a repeated section is neither read nor
// written.
int IniStore::findSection(const QString& section) const
{
    for (int i = 0; i < lines_.size(); ++i) {
        if (isSectionLine(lines_[i]) && sectionNameOf(lines_[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniStore::findKey(int sectionLine, const QString& key) const
{
    for (int i = sectionLine + 1; i < lines_.size(); ++i) {
        const QString& l = lines_[i];
        if (isSectionLine(l))
            break;
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (l.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniStore::valueOf(int line) const
{
    const QString& l = lines_[line];
    // The value is everything after the first '=', trimmed, with one pair of matching outer quotes
    // removed. For example, key= "pics " reads as pics followed by a blank.
    QString v = l.mid(l.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                          || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        v = v.mid(1, v.size() - 2);
    return v;
}

long long IniStore::LeadingInteger(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        neg = t[i] == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        // Digits past this guard are ignored instead of overflowing, so a huge number stays around
        // 9.2e17 and fails the caller's range check. For example, "12abc" reads 12 and "" reads 0.
        if (v < (std::numeric_limits<long long>::max() / 10 - 10))
            v = v * 10 + (t[i].unicode() - '0');
    }
    return neg ? -v : v;
}

bool IniStore::HasKey(const QString& section, const QString& key) const
{
    refresh();
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

std::int32_t IniStore::ReadIniLong(const QString& section, const QString& key, std::int32_t def) const
{
    refresh();
    const int s = findSection(section);
    if (s < 0)
        return def;
    const int k = findKey(s, key);
    if (k < 0)
        return def;
    const long long v = LeadingInteger(valueOf(k));
    // A value outside 32 bits returns the default instead of wrapping; for example, 3000000000
    // gives def.
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return def;
    return static_cast<std::int32_t>(v);
}

std::int16_t IniStore::ReadIniInt(const QString& section, const QString& key, int def) const
{
    // The value is checked again at 16 bits: 40000 passes the 32-bit read but returns def here.
    const std::int32_t v = ReadIniLong(section, key, def);
    // A value that does not fit 16 bits is an error, and a failed read keeps the default.
    if (v > std::numeric_limits<std::int16_t>::max() || v < std::numeric_limits<std::int16_t>::min())
        return static_cast<std::int16_t>(def);
    return static_cast<std::int16_t>(v);
}

QString IniStore::ReadIniString(const QString& section, const QString& key, const QString& def) const
{
    refresh();
    QString v = def;
    const int s = findSection(section);
    if (s >= 0) {
        const int k = findKey(s, key);
        if (k >= 0)
            v = valueOf(k);
    }
    // Text stops at an embedded NUL and is capped at kMaxString characters, and the default goes
    // through both rules too.
    const qsizetype nul = v.indexOf(QChar(0));
    if (nul >= 0)
        v.truncate(nul);
    if (v.size() > kMaxString)
        v.truncate(kMaxString);
    return v;
}

long long IniStore::Read(const SettingKey& k, long long def) const
{
    // Text keys take the leading integer of their string, with the default passed as its decimal
    // text. Every type other than Long and Text reads at 16 bits.
    if (k.type == SettingKey::Type::Long)
        return ReadIniLong(k.Section(), k.Key(), std::int32_t(def));
    if (k.type == SettingKey::Type::Text)
        return LeadingInteger(ReadIniString(k.Section(), k.Key(), QString::number(def)));
    return ReadIniInt(k.Section(), k.Key(), int(def));
}

QString IniStore::ReadText(const SettingKey& k) const
{
    return ReadIniString(k.Section(), k.Key(), QString::fromUtf8(k.text));
}

bool IniStore::WriteOn(const SettingKey& k, bool on)
{
    // Menu keys store on as "-1", other keys store it as "1", and off is "0" for all.
    const char* v = !on ? "0" : k.type == SettingKey::Type::Menu ? "-1" : "1";
    return WriteIniString(k.Section(), k.Key(), QLatin1String(v));
}

bool IniStore::WriteIniString(const QString& section, const QString& key, const QString& value)
{
    refresh();
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Blanks at either end (a folder "pics ") and quotes that would be taken off survive the
    // read only inside quotes.
    if (clean != clean.trimmed()
        || (clean.size() >= 2
            && ((clean.startsWith(QLatin1Char('"')) && clean.endsWith(QLatin1Char('"')))
                || (clean.startsWith(QLatin1Char('\'')) && clean.endsWith(QLatin1Char('\''))))))
        clean = QLatin1Char('"') + clean + QLatin1Char('"');
    const QString line = key + QLatin1Char('=') + clean;
    int s = findSection(section);
    // A missing section is appended at the end, after a blank separator line unless the last line
    // is already blank.
    if (s < 0) {
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
            lines_.append(QString());
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(line);
    } else {
        const int k = findKey(s, key);
        if (k >= 0) {
            if (lines_[k] == line)
                return true;
            lines_[k] = line;
        } else {
            // After the section's last key line, before any blank lines that part it from the next.
            int at = s + 1;
            for (int i = s + 1; i < lines_.size() && !isSectionLine(lines_[i]); ++i) {
                if (!lines_[i].trimmed().isEmpty())
                    at = i + 1;
            }
            lines_.insert(at, line);
        }
    }
    dirty_ = true;
    // Inside a batch this always reports success; a failed save then shows only in EndBatch's
    // result.
    return batch_ > 0 ? true : save();
}

bool IniStore::WriteIniInt(const QString& section, const QString& key, long long value)
{
    return WriteIniString(section, key, QString::number(value));
}

bool IniStore::DeleteIniKey(const QString& section, const QString& key)
{
    refresh();
    const int s = findSection(section);
    // A missing section or key counts as already deleted and returns true without writing.
    if (s < 0)
        return true;
    const int k = findKey(s, key);
    if (k < 0)
        return true;
    lines_.removeAt(k);
    dirty_ = true;
    return batch_ > 0 ? true : save();
}

// The refresh comes before the count rises because refresh stops reloading once batch_ is above
// zero.
void IniStore::BeginBatch()
{
    refresh();
    ++batch_;
}

bool IniStore::EndBatch()
{
    // Only the outermost EndBatch saves, and only when something changed. An extra EndBatch with
    // no batch open does nothing and returns true.
    if (batch_ > 0 && --batch_ == 0 && dirty_)
        return save();
    return true;
}

bool IniStore::save()
{
    // An incomplete file is never written, and clearing loaded_ makes the next refresh discard the
    // unsaved edits.
    if (!complete_) {
        loaded_ = false;
        return false;
    }
    // The separator also ends the last line, matching the empty piece refresh removed.
    const QString sep = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = lines_.join(sep);
    text += sep;
    if (!WriteFileAtomically(path_, text.toUtf8())) {
        loaded_ = false; // re-read what is really on disk
        return false;
    }
    dirty_ = false;
    // Recording the new stamp and size keeps the next refresh from reloading the file just
    // written; if stat fails, the file is read again instead.
    struct stat st;
    const QByteArray native = NativeName(path_);
    if (::stat(native.constData(), &st) == 0) {
        stamp_ = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000);
        size_ = st.st_size;
    } else {
        loaded_ = false;
    }
    return true;
}

} // namespace nubo
