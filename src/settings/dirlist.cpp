#include "settings/dirlist.h"

#include "core/inistore.h"
#include "core/textfile.h"

#include <QFile>

#include <algorithm>

namespace nubo {

namespace {
const QString kPicView = QStringLiteral("PicView");
}

QString AliasEntry(const QString& name, const QString& folder)
{
    return name.left(kAliasNameWidth).leftJustified(kAliasNameWidth, QLatin1Char(' ')) + QLatin1Char('\t')
        + folder.trimmed();
}

QString AliasName(const QString& entry)
{
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    return (tab < 0 ? entry : entry.left(tab)).trimmed();
}

QString AliasFolder(const QString& entry)
{
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : entry.mid(tab + 1).trimmed();
}

QStringList ParseDirList(const QByteArray& bytes)
{
    QStringList out;
    if (bytes.size() > kMaxDirListBytes)
        return out;
    const QString text = DecodeText(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (out.size() >= kMaxAliases)
            break;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.size() > kMaxAliasLine || !line.contains(QLatin1Char('\t')))
            continue;
        const bool control = std::any_of(
            line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
        if (control || AliasFolder(line).isEmpty())
            continue;
        out << line;
    }
    return out;
}

QStringList LoadDirList(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxDirListBytes)
        return {};
    return ParseDirList(f.read(kMaxDirListBytes + 1));
}

bool SaveDirList(const QString& path, const QStringList& entries)
{
    QString text;
    for (const QString& e : entries)
        text += e + QLatin1Char('\n');
    return WriteTextFile(path, text, LineEnd::CrLf);
}

void SortAliases(QStringList& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

void RegisterAlias(QStringList& entries, const QString& name, const QString& folder)
{
    const QString entry = AliasEntry(name, folder);
    const QString key = AliasName(entry);
    bool replaced = false;
    for (QString& e : entries) {
        if (AliasName(e) == key) {
            e = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        entries << entry;
    SortAliases(entries);
}

QString RecentFolderForm(const QString& folder)
{
    QString f = folder.trimmed();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

void PushRecentFolder(QStringList& recent, const QString& folder)
{
    const QString f = RecentFolderForm(folder);
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (recent[i].compare(f, Qt::CaseInsensitive) == 0) {
            recent.move(i, 0);
            return;
        }
    }
    while (recent.size() >= kMaxRecentFolders)
        recent.removeLast();
    recent.prepend(f);
}

QStringList ReadRecentFolders(const IniStore& ini)
{
    const int n = qBound(0, int(ini.ReadIniInt(kPicView, QStringLiteral("RegDirCnt"), 0)), kMaxRecentFolders);
    QStringList out;
    for (int i = 0; i < n; ++i) {
        QString v = ini.ReadIniString(kPicView, QStringLiteral("RedDir%1").arg(i, 2, 10, QLatin1Char('0')), QString());
        const qsizetype nul = v.indexOf(QChar(0));
        if (nul >= 0)
            v.truncate(nul);
        if (!v.trimmed().isEmpty())
            out << v.trimmed();
    }
    return out;
}

void WriteRecentFolders(IniStore& ini, const QStringList& recent)
{
    ini.BeginBatch();
    ini.WriteIniInt(kPicView, QStringLiteral("RegDirCnt"), recent.size());
    for (qsizetype i = 0; i < recent.size(); ++i)
        ini.WriteIniString(kPicView, QStringLiteral("RedDir%1").arg(i, 2, 10, QLatin1Char('0')), recent[i].trimmed());
    ini.EndBatch();
}

QStringList AutoAliases(const QStringList& folders, const QString& pattern)
{
    QStringList out;
    const QString tail = pattern.trimmed().right(3);
    for (qsizetype i = 0; i < folders.size(); ++i)
        out << AliasEntry(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + tail, folders[i]);
    return out;
}

} // namespace nubo
