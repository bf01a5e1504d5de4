/*
 * Carries out the file operations on the rows of a listing: deleting to the trash, copying and
 * moving to the destination folder, renaming by pattern, and removing the per-picture cache files
 * kept under a cache root. Each operation walks the selected names in order and asks through the
 * prompter before replacing or deleting. It optionally drives an OperationProgress, which it opens
 * at the start and closes at the end. Failures are reported file by file and the next file is
 * tried, except for a full disk, which ends the run. Cache files mirror the picture's absolute
 * folder below the cache directory and are checked before any deletion or write.
 */
#include "fileops/fileengine.h"

#include "core/appcontext.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/mounts.h"
#include "core/inistore.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/startup.h"

#include <QFileInfo>
#include <cerrno>
#include <QStringView>

#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

QString diskFullMessage()
{
    return QStringLiteral("ディスクの空き容量が不足です.処理を中止します");
}

// lstat does not follow symbolic links, so a link counts as present even when its target is gone;
// a path with an empty native name counts as absent.
bool existsNoFollow(const QString& path)
{
    struct stat st;
    const QByteArray p = NativeName(path);
    return !p.isEmpty() && ::lstat(p.constData(), &st) == 0;
}



void showError(AppContext& app, int err)
{
    QString title;
    ShowErrorBox(app.prompter, err, title, app.ops.OperationCode);
}

// Trailing slashes are ignored, so "/a/b/" and "/a/b" compare equal; otherwise the comparison is
// exact, with no case folding or link resolution.
bool samePath(const QString& a, const QString& b)
{
    return WithoutTrailingSlash(a) == WithoutTrailingSlash(b);
}

enum class Overwrite { Skip, Stop, Yes };

// The question before an existing target is replaced; with several files a Yes is followed by
// the question for all of them, whose Yes answers every later one.
Overwrite askOverwrite(AppContext& app, const QString& question, Buttons buttons, int count, bool& yesToAll)
{
    // Once the user has said yes to all, no further question is asked for the rest of the
    // operation.
    if (yesToAll)
        return Overwrite::Yes;
    const Answer a = app.prompter.Ask(question, buttons, Icon::Exclamation, QString());
    // Cancel means stop only in a box that offers it; from a Yes/No box any answer but Yes, Esc
    // included, just skips the file.
    if (a == Answer::Cancel && buttons == Buttons::YesNoCancel)
        return Overwrite::Stop;
    if (a != Answer::Yes)
        return Overwrite::Skip;
    // The question for all follows a Yes only when several files are selected; answering No to it
    // still replaces this one file and keeps asking for later ones.
    if (count > 1) {
        const Answer all = app.prompter.Ask(
            QStringLiteral("全て上書きしてもよろしいですか？"), Buttons::YesNoCancel, Icon::Exclamation, QString());
        if (all == Answer::Cancel)
            return Overwrite::Stop;
        if (all == Answer::Yes)
            yesToAll = true;
    }
    return Overwrite::Yes;
}

// Shows the file about to be handled (the window from the second file on); false once the user
// asked to stop.
bool stepFileProgress(OperationProgress* progress, const QString& path, int done, int count)
{
    // Without a progress window the operation is never stopped from here.
    if (!progress)
        return true;
    progress->SetFile(path);
    // qint64 keeps done * 100 from overflowing; the fourth of five files (done 3) shows 60
    // percent, and a zero count shows 0.
    progress->SetPercent(count ? int(qint64(done) * 100 / count) : 0);
    if (done == 1)
        progress->ShowWindow();
    return !progress->StopRequested();
}

enum class Outcome { Done, Failed, Stop };

// A full disk ends the whole operation; any other failure is shown (a file that did not arrive
// is never passed over in silence) and the next file is tried.
Outcome reportOutcome(AppContext& app, int err)
{
    // A full disk gets its own message instead of the generic error box and ends the run, since
    // every later file would need space too.
    if (err == ErrDiskFull) {
        app.prompter.Message(diskFullMessage());
        return Outcome::Stop;
    }
    if (err) {
        showError(app, err);
        return Outcome::Failed;
    }
    return Outcome::Done;
}
} // namespace

// answer starts at 0 (not asked yet) and becomes 1 for yes or 2 for no, so the question comes at
// most once per operation; app and answer are captured by reference and must outlive the returned
// callback.
TrashFallback AskDeleteForGood(AppContext& app, int& answer)
{
    return [&app, &answer](const QString& path, int) {
        if (answer == 0) {
            const Answer a = app.prompter.Ask(DisplayName(FileNamePart(path))
                    + QStringLiteral("はごみ箱に移せません。") + QStringLiteral("\r\n")
                    + QStringLiteral("ごみ箱に移せないものは完全に削除します。よろしいですか？"),
                Buttons::YesNo, Icon::Exclamation, QString());
            answer = a == Answer::Yes ? 1 : 2;
        }
        return answer == 1;
    };
}

// A row counts only when its flag exists and is true; selected may be shorter than names, and the
// missing rows count as unselected.
int FileRows::SelectedCount() const
{
    int n = 0;
    for (qsizetype i = 0; i < names.size(); ++i)
        n += (i < selected.size() && selected[i]) ? 1 : 0;
    return n;
}

QStringList FileRows::SelectedNames() const
{
    QStringList out;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (i < selected.size() && selected[i])
            out << names[i];
    return out;
}

// The picture's folder is appended to the cache directory: cacheDir "/c/" with picture "/p/a.jpg"
// gives "/c/p/", and a trailing slash is always added.
QString CacheFolderFor(const QString& cacheDir, const QString& picturePath)
{
    if (!picturePath.startsWith(QLatin1Char('/')))
        return QString(); // only absolute paths mirror into the cache
    const QString folder = DirectoryPart(picturePath);
    QString out = WithoutTrailingSlash(cacheDir) + folder;
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

QString CacheFilePath(const QString& cacheDir, const QString& picturePath, const QString& memberSuffix)
{
    const QString folder = CacheFolderFor(cacheDir, picturePath);
    if (folder.isEmpty())
        return QString();
    // The name's exact bytes: "x.JPG" and "x.jpg", or "y.jpg" and "y.jpg ", are two pictures
    // and must never share (or delete) one cache file.
    const QString name = FileNamePart(picturePath);
    // A member suffix adds one more dot part: "/c/p/a.jpg" with suffix "x" becomes "/c/p/a.jpg.x".
    if (!memberSuffix.isEmpty())
        return folder + name + QLatin1Char('.') + memberSuffix;
    return folder + name;
}

void DeleteCacheFileOf(AppContext& app, const QString& picturePath)
{
    const QString cacheDir = app.settings.env.CacheDir;
    if (cacheDir.isEmpty() || ExtensionPart(picturePath) == QLatin1String("lzh"))
        return;
    const QString file = CacheFilePath(cacheDir, picturePath);
    struct stat st;
    if (file.isEmpty() || ::lstat(NativeName(file).constData(), &st) != 0)
        return; // the usual case, answered by one look-up
    // Finding the file is not enough to delete it: it must also lie under the cache root, be a
    // regular file, and not be the picture itself.
    if (!IsCacheFileOf(cacheDir, file, picturePath))
        return;
    (void)RemoveFileForGood(file); // the cache is ours: no trash
}

namespace {
// Shared by deletion and writing, which differ only in whether a missing cache file is acceptable.
bool cacheTargetOk(const QString& cacheDir, const QString& cacheFile, const QString& picturePath, bool mayBeMissing)
{
    if (cacheFile.isEmpty() || !IsCacheRoot(cacheDir))
        return false;
    const QByteArray root = ResolvedFolder(NativeName(WithoutTrailingSlash(cacheDir)));
    bool ok = true;
    const QByteArray file = NativeName(cacheFile, &ok), picture = NativeName(picturePath);
    // A false ok from NativeName rejects the cache path, and so does any empty native name.
    if (root.isEmpty() || file.isEmpty() || !ok)
        return false;
    // Below the marked root once links are resolved, a plain file, and never the picture itself.
    const QByteArray folder = ResolvedFolder(NativeName(DirectoryPart(cacheFile)));
    // The prefix test appends a slash, so a sibling such as "/cache2" is not taken as lying under
    // "/cache".
    if (!(folder == root || folder.startsWith(root + '/')))
        return false;
    struct stat st, pic;
    // A missing file passes only for a write, and only when lstat failed with ENOENT; any other
    // error rejects it.
    if (::lstat(file.constData(), &st) != 0)
        return mayBeMissing && errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return false;
    // stat follows links on the picture's side, so a cache entry that shares the picture's device
    // and inode, such as a hard link to it, is refused.
    if (!picture.isEmpty() && ::stat(picture.constData(), &pic) == 0 && pic.st_dev == st.st_dev
        && pic.st_ino == st.st_ino)
        return false;
    return true;
}
} // namespace

bool IsCacheFileOf(const QString& cacheDir, const QString& cacheFile, const QString& picturePath)
{
    return cacheTargetOk(cacheDir, cacheFile, picturePath, false);
}

bool MayWriteCacheFile(const QString& cacheDir, const QString& cacheFile, const QString& picturePath)
{
    return cacheTargetOk(cacheDir, cacheFile, picturePath, true);
}

// Climbs from the path until an existing folder is found, collecting the missing names, then
// creates them from the top down: for "/a/b/c" with only "/a" present, "/a/b" and then "/a/b/c"
// are made.
int MakeFolderPath(const QString& path)
{
    QString p = WithoutTrailingSlash(path);
    if (!p.startsWith(QLatin1Char('/')))
        return ErrPathNotFound; // only absolute paths: never relative to wherever we run
    QStringList missing;
    // The size test stops the climb at "/", so the loop ends even when FolderError fails at every
    // level.
    while (p.size() > 1 && FolderError(p) != ErrNone) {
        missing.prepend(FileNamePart(p));
        p = DirectoryPart(p);
    }
    for (const QString& name : std::as_const(missing)) {
        p = JoinPath(p, name);
        // Creation stops at the first level that cannot be made; the final FolderError then
        // reports why the whole path is unusable.
        if (!MakeFolderOneLevel(p))
            break;
    }
    return FolderError(path);
}

// Every row is visited, not only the selected ones, so the percent shown measures rows; the result
// is true when at least one file was removed.
bool ImageFileDelete(AppContext& app, const FileRows& rows, OperationProgress* progress, QStringList* removed)
{
    const int count = rows.SelectedCount();
    if (progress) {
        progress->Open(QStringLiteral("ファイルを削除中...."));
        progress->SetPercent(0);
        progress->SetFile(QString());
    }
    bool yesToAll = false, deleted = false, stop = false;
    int forGood = 0;
    const TrashFallback fallback = AskDeleteForGood(app, forGood);
    const qsizetype total = rows.names.size();
    for (qsizetype r = 0; r < total && !stop; ++r) {
        const bool selected = r < rows.selected.size() && rows.selected[r];
        const QString name = selected ? rows.names[r] : QString();
        const QString path = selected ? JoinPath(rows.listFolder, name) : QString();
        if (selected && !IsCarriable(path)) {
            showError(app, ErrPathNotFound); // never another file than the one listed
        } else if (selected && existsNoFollow(path)) {
            bool doDelete = yesToAll;
            if (!yesToAll) {
                const Answer a = app.prompter.Ask(DisplayName(name) + QStringLiteral("を削除してもよろしいですか？"),
                    Buttons::YesNo, Icon::Exclamation, QString());
                if (a == Answer::Yes) {
                    doDelete = true;
                    // The question for all is asked only when more than one file is selected;
                    // Cancel there leaves this file in place and ends the loop.
                    if (count != 1) {
                        const Answer all = app.prompter.Ask(QStringLiteral("全て削除してもよろしいですか？"),
                            Buttons::YesNoCancel, Icon::Exclamation, QString());
                        if (all == Answer::Cancel) {
                            doDelete = false;
                            stop = true;
                        } else if (all == Answer::Yes) {
                            yesToAll = true;
                        }
                    }
                }
            }
            if (doDelete) {
                // DeleteToTrash calls the fallback when a file cannot go to the trash, and the
                // shared forGood answer decides whether it is then deleted for good.
                if (const int err = DeleteToTrash(path, fallback)) {
                    if (!(err != ErrFileNotFound && forGood == 2)) // a declined "delete for good" is no error
                        showError(app, err);
                } else {
                    deleted = true;
                    if (removed)
                        *removed << name;
                    if (progress)
                        progress->SetFile(path);
                    // The cache file is removed only after the picture itself is gone.
                    DeleteCacheFileOf(app, path);
                }
            }
        }
        if (stop)
            break;
        if (progress) {
            // The percent follows the row index: row 5 of 20 shows 25.
            progress->SetPercent(total ? int(r * 100 / total) : 0);
            // The window appears from the second row on, so a run over a single row finishes
            // without showing it.
            if (r == 1)
                progress->ShowWindow();
            if (progress->StopRequested())
                break;
        }
    }
    if (progress) {
        progress->SetFile(QString());
        progress->Close();
    }
    return deleted;
}

// Returns true only when a target was replaced inside the listed folder itself, that is when the
// copy folder is the listing's folder, so the caller knows that listed files changed.
bool CopySelectedFiles(AppContext& app, const FileRows& rows, const FileWriter& writer, OperationProgress* progress)
{
    const int count = rows.SelectedCount();
    const QString copyDir = app.settings.env.CopyDir;
    // With no destination set nothing happens, the progress window is never opened, and false is
    // returned.
    if (copyDir.isEmpty())
        return false;
    if (progress) {
        progress->Open(QStringLiteral("ファイルを複写中...."));
        progress->SetPercent(0);
    }
    bool yesToAll = false, overwritten = false;
    int done = 0;
    for (const QString& n : rows.SelectedNames()) {
        // done is passed before it is incremented, so the first file shows 0 percent and the
        // window stays hidden until the second.
        if (!stepFileProgress(progress, JoinPath(rows.listFolder, n), done++, count))
            break;
        const QString& name = n;
        const QString source = JoinPath(rows.listFolder, name);
        const QString target = JoinPath(copyDir, name);
        bool overwrite = false;
        if (existsNoFollow(target)) {
            // With Yes/No buttons the first question cannot stop the run; only the later question
            // for all can.
            const Overwrite o = askOverwrite(
                app, target + QStringLiteral("を上書きしてもよろしいですか？"), Buttons::YesNo, count, yesToAll);
            if (o == Overwrite::Stop)
                break;
            if (o == Overwrite::Skip)
                continue;
            overwrite = true;
        }
        const Outcome done = reportOutcome(app, CopyFileSafely(source, target, overwrite, writer));
        if (done == Outcome::Stop)
            break;
        if (done == Outcome::Failed)
            continue;
        overwritten = overwritten || overwrite;
    }
    if (progress)
        progress->Close();
    return overwritten && samePath(copyDir, rows.listFolder);
}

bool MoveSelectedFiles(AppContext& app, const FileRows& rows, const FileWriter& writer, OperationProgress* progress)
{
    const int count = rows.SelectedCount();
    const QString copyDir = app.settings.env.CopyDir;
    if (copyDir.isEmpty())
        return false;
    if (progress) {
        progress->Open(QStringLiteral("ファイルを移動中...."));
        progress->SetPercent(0);
    }
    bool yesToAll = false, moved = false;
    int done = 0;
    for (const QString& n : rows.SelectedNames()) {
        if (!stepFileProgress(progress, JoinPath(rows.listFolder, n), done++, count))
            break;
        const QString& name = n;
        const QString source = JoinPath(rows.listFolder, name);
        const QString target = JoinPath(copyDir, name);
        bool overwrite = false;
        if (existsNoFollow(target)) {
            // SameFile catches a destination that is the source under another path, such as a link
            // to the listed folder.
            if (SameFile(source, target))
                continue; // moving a file onto itself would only risk it
            const Overwrite o = askOverwrite(
                app, QStringLiteral("上書きしてもよろしいですか？"), Buttons::YesNoCancel, count, yesToAll);
            if (o == Overwrite::Stop)
                break;
            if (o == Overwrite::Skip)
                continue;
            overwrite = true;
        }
        const Outcome done = reportOutcome(app, MoveFileSafely(source, target, overwrite, writer));
        if (done == Outcome::Stop)
            break;
        if (done == Outcome::Failed)
            continue;
        // After a successful move the picture is gone from its old path, so the cache file kept
        // for that path is removed.
        DeleteCacheFileOf(app, source);
        moved = true;
    }
    if (progress)
        progress->Close();
    return moved;
}

// Mode 1 removes the cache files of the listed pictures one by one and always reports success; any
// other mode hands the folder to ClearCacheFolder.
bool ClearCache(AppContext& app, const QString& folder, int mode, const QStringList& picturePaths)
{
    if (mode == 1) {
        for (const QString& p : picturePaths)
            DeleteCacheFileOf(app, p);
        return true;
    }
    return ClearCacheFolder(app, folder);
}

QStringList ReadDestinationHistory(const IniStore& ini)
{
    // The stored count is clamped to 0..kDestinationHistoryMax and blank entries are dropped, so
    // the list may be shorter than the count.
    const int n = qBound(0, int(ini.Read(keys::DirListCnt)), kDestinationHistoryMax);
    QStringList out;
    for (int i = 0; i < n; ++i) {
        const QString v = ini.ReadIniString(keys::DirName.Section(), keys::DirName.Numbered(i), QString());
        if (!v.trimmed().isEmpty())
            out << v;
    }
    return out;
}

// Moves the folder to the front: history ["B", "a"] with "A" pushed gives ["A", "B"]; the first
// entry differing only in case is removed and the new spelling is kept.
QStringList PushDestination(QStringList history, const QString& folder)
{
    // Kept exactly as chosen: "dest " is another folder than "dest".
    const QString& f = folder;
    for (qsizetype i = 0; i < history.size(); ++i) {
        if (history[i].compare(f, Qt::CaseInsensitive) == 0) {
            history.removeAt(i);
            break;
        }
    }
    history.prepend(f);
    while (history.size() > kDestinationHistoryMax)
        history.removeLast();
    return history;
}

// Blank entries are skipped before numbering, so the written count always matches the numbered
// entries 0..count-1; the batch groups all of the writes.
void WriteDestinationHistory(IniStore& ini, const QString& copyDir, const QStringList& history)
{
    ini.BeginBatch();
    ini.WriteText(keys::CopyDir, copyDir);
    QStringList kept;
    for (const QString& h : history)
        if (!h.trimmed().isEmpty() && kept.size() < kDestinationHistoryMax)
            kept << h;
    ini.Write(keys::DirListCnt, kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        ini.WriteIniString(keys::DirName.Section(), keys::DirName.Numbered(i), kept[i]);
    ini.EndBatch();
}

namespace {
// The part before the first dot: "a.b.jpg" gives "a".
QString baseOf(const QString& name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// name + the serial digits: three when the name is longer than 7, else enough to fill 8.
QString starDigits(const QString& name, int n)
{
    // n is taken modulo 10^8 and zero-padded to 8 digits; "ab" with n 5 takes the last 6 and gives
    // "ab000005", while "abcdefgh" with n 1234 gets three digits, "abcdefgh234".
    const QString z8 = QStringLiteral("%1").arg(n % 100000000, 8, 10, QLatin1Char('0'));
    if (name.size() > 7)
        return name + QStringLiteral("%1").arg(n % 1000, 3, 10, QLatin1Char('0'));
    return name + z8.right(8 - name.size());
}

QString hashDigits(const QString& name, int hashes, int n)
{
    // One digit per #, at most 8: "img" with 2 hashes and n 7 gives "img07", and with n 123 gives
    // "img23".
    const QString z8 = QStringLiteral("%1").arg(n % 100000000, 8, 10, QLatin1Char('0'));
    return name + z8.right(qMin(hashes, 8));
}

QString withExtension(const QString& name, const QString& ext)
{
    return ext.isEmpty() ? name : name + QLatin1Char('.') + ext;
}
} // namespace

// Traced for the old name "a.jpg": "*" gives "a", "*.*" keeps "a.jpg", "*.png" gives "a.png",
// "p*.gif" at index 3 gives "p0000003.gif", and "p##.*" at index 12 gives "p12.jpg"; a pattern
// with neither * nor # gives renameNew, or with ".*" its own name plus the old extension.
QString RenamePatternName(const QString& pattern, const QString& oldName, int index, const QString& renameNew)
{
    const QString p = pattern.trimmed();
    const qsizetype dot = p.indexOf(QLatin1Char('.'));
    const bool hasDot = dot >= 0;
    const QString before = hasDot ? p.left(dot) : p;
    const QString x = ExtensionPart(p);
    const QString oldExt = ExtensionPart(oldName);

    if (p.startsWith(QLatin1Char('*'))) {
        if (!hasDot)
            return baseOf(oldName);
        if (x == QLatin1String("*"))
            return oldName;
        return baseOf(oldName) + QLatin1Char('.') + x;
    }
    const bool star = before.endsWith(QLatin1Char('*'));
    int hashes = 0;
    // Counts the trailing run of #: "img##" gives 2 and leaves "img" as the name.
    while (hashes < before.size() && before[before.size() - 1 - hashes] == QLatin1Char('#'))
        ++hashes;
    const QString name = star ? before.chopped(1) : before.chopped(hashes);
    QString stem;
    if (star)
        stem = starDigits(name, index);
    else if (hashes > 0)
        stem = hashDigits(name, hashes, index);

    // With no serial digits and no dot, the pattern names nothing per file, so the typed renameNew
    // is used.
    if (!hasDot)
        return stem.isEmpty() ? renameNew : stem;
    if (x != QLatin1String("*"))
        return stem.isEmpty() ? renameNew : stem + QLatin1Char('.') + x;
    // "name.*": the old file's extension follows; no dangling dot when it has none.
    return withExtension(stem.isEmpty() ? name : stem, oldExt);
}

// Numbers the files from 1 in list order and counts only the renames that RenameNoReplace reports
// as ErrNone; a file with no typed entry in renameNew falls back to its old name.
int RenameFiles(
    const QString& folder, const QStringList& oldNames, const QString& pattern, const QStringList& renameNew)
{
    int renamed = 0;
    for (qsizetype i = 0; i < oldNames.size(); ++i) {
        const QString& old = oldNames[i];
        const QString typed = i < renameNew.size() ? renameNew[i].trimmed() : old;
        const QString fresh = RenamePatternName(pattern, old, int(i + 1), typed).trimmed();
        // Results that are empty, unchanged or contain a slash, and "." or "..", are skipped, so a
        // rename never leaves the folder or names the folder itself.
        if (fresh.isEmpty() || fresh == old || fresh.contains(QLatin1Char('/')) || fresh == QLatin1String(".")
            || fresh == QLatin1String(".."))
            continue;
        if (RenameNoReplace(JoinPath(folder, old), JoinPath(folder, fresh)) == ErrNone)
            ++renamed;
    }
    return renamed;
}

} // namespace nubo
