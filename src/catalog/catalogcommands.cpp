/*
 * Carries out the catalog's delete, copy, move and combined commands on the entries of a
 * CatalogListState, then applies in-place renames and trims or re-sorts the display order. Each
 * command marks entries (selected, mark1 for copy, mark2 for delete), asks the ConfirmFn, collects
 * indexes with entriesWhere and hands them to CopyMarkedFiles or DeleteMarkedFiles. Move and the
 * combined command go through copyThenDelete, which deletes only after a copy phase that had no
 * extraction failure and was not stopped. Archive members go through the CatalogArchiveHooks and
 * are passed over while the needed hook is unset. Files on disk are always reached through
 * diskName, because an in-place rename stays pending until ApplyPendingRenames runs.
 */
#include "catalog/catalogcommands.h"

#include "browser/filelist.h"
#include "fileops/fileengine.h"
#include "fileops/safecopy.h"
#include "core/liststate.h"
#include "catalog/catalogmodel.h"
#include "core/appcontext.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "fileops/thumbnails.h"

#include <algorithm>
#include <sys/stat.h>

namespace nubo {

namespace {

// lstat tests the path itself, so a symlink counts as existing even when its target is gone. The
// result is false when NativeName reports through ok that the path could not be converted.
bool existsNoFollow(const QString& path)
{
    struct stat st;
    bool ok = true;
    const QByteArray native = NativeName(path, &ok);
    return ok && ::lstat(native.constData(), &st) == 0;
}

// The name the file has on disk: renames made in place wait for the window to close. Names are
// exact: "a.jpg " is not "a.jpg".
QString diskName(const CatalogEntry& e)
{
    // Example: a.jpg renamed in place to b.jpg has formerName "a.jpg" and name "b.jpg". The file
    // is still a.jpg until ApplyPendingRenames succeeds.
    return e.formerName.isEmpty() ? e.name : e.formerName;
}

void missingMessage(AppContext& app, const QString& path)
{
    // Called when a source file or archive has vanished; the caller then skips that entry and goes
    // on.
    app.prompter.Message(QStringLiteral("画像ファイルは削除されました\r\nﾌｧｲﾙ名:") + path);
}

bool isMember(const CatalogEntry& e)
{
    // Membership here means archiveName has a non-empty extension part; a plain file's entry has
    // an empty archiveName.
    return !ExtensionPart(e.archiveName).isEmpty();
}

QList<int> entriesWhere(const CatalogListState& cat, const std::function<bool(const CatalogEntry&)>& test)
{
    // Indexes come out in CatalogList order, so copies and deletes visit entries in list order,
    // not display order.
    QList<int> out;
    for (int i = 0; i < cat.CatalogList.size(); ++i)
        if (test(cat.CatalogList[i]))
            out << i;
    return out;
}

// Copies the copy entries (moving those also marked for deleting); when nothing went wrong,
// deletes the entries that were only to be deleted. A move whose copy did not arrive keeps its file.
bool copyThenDelete(AppContext& app, CatalogListState& cat, const QString& folder, const QList<int>& copies,
    const QList<int>& deletes, const CatalogArchiveHooks& hooks, const FileWriter& writer)
{
    // Each delete index is sorted into one of three groups. Not copied: deleted outright. Copied
    // and an archive member: removed from the archive only after its extracted copy arrived.
    // Copied and a plain file: moved by the file engine.
    QSet<int> moveSet;
    QList<int> deleteOnly, memberMoves;
    for (int k : deletes) {
        if (!copies.contains(k))
            deleteOnly << k;
        else if (k >= 0 && k < cat.CatalogList.size() && isMember(cat.CatalogList[k]))
            memberMoves << k; // copied out, then deleted from the archive
        else
            moveSet.insert(k);
    }
    // Confirm 0: targets that already exist in CopyDir are overwritten without asking.
    const CopyOutcome c = CopyMarkedFiles(app, cat, folder, app.settings.env.CopyDir, copies, moveSet, 0, hooks, writer);
    // A move that happened has already changed the folder, even when the delete phase below is
    // skipped.
    bool changed = !c.moved.isEmpty();
    // A failed extraction or a stopped copy skips every deletion. For example, cancelling at the
    // third of five copies deletes none of the delete-only entries.
    if (!c.extractionFailed && !c.stopped) {
        for (int k : std::as_const(memberMoves))
            if (c.arrived.contains(k))
                deleteOnly << k;
        // The call comes before `|| changed`, so it runs even when moves have already set changed.
        changed = DeleteMarkedFiles(app, cat, folder, deleteOnly, 0, hooks) || changed;
    }
    return changed;
}

} // namespace

CopyOutcome CopyMarkedFiles(AppContext& app, CatalogListState& cat, const QString& folder, const QString& dest,
    const QList<int>& entries, const QSet<int>& moveSet, int confirm, const CatalogArchiveHooks& hooks,
    const FileWriter& writer)
{
    CopyOutcome out;
    // Set once the user answers Yes to the question for all; after that, existing targets are
    // overwritten without asking.
    bool all = false;
    for (int k : entries) {
        if (k < 0 || k >= cat.CatalogList.size())
            continue;
        const CatalogEntry& e = cat.CatalogList[k];
        QString source;
        // A member's work copy goes whichever way this entry ends.
        struct WorkCopy {
            QString path;
            // The destructor runs whenever this iteration ends: at its end, on continue or on
            // break.
            ~WorkCopy()
            {
                if (!path.isEmpty())
                    QFile::remove(path);
            }
        } workCopy;
        if (isMember(e)) {
            const QString archive = JoinPath(folder, e.archiveName);
            // With no extract hook, nothing lands in arrived, so copyThenDelete never removes this
            // member from its archive.
            if (!hooks.extract)
                continue; // members wait for the archiver
            if (!existsNoFollow(archive)) {
                missingMessage(app, archive);
                continue;
            }
            // A non-zero result or an empty path counts as a failure. The flag stops
            // copyThenDelete's deletions, but the other entries are still copied.
            if (hooks.extract(archive, diskName(e), &source) != 0 || source.isEmpty()) {
                out.extractionFailed = true;
                continue;
            }
            // The path is set only after a successful extract, so the destructor removes only a
            // file the hook produced.
            workCopy.path = source;
        } else {
            source = JoinPath(folder, diskName(e));
            if (!existsNoFollow(source)) {
                missingMessage(app, source);
                continue;
            }
        }
        // The target uses e.name even while the source is still under its former name, so a
        // pending rename shows in the copy.
        const QString target = JoinPath(dest, e.name);
        // An example is a destination equal to the catalog folder itself.
        if (SameFile(source, target))
            continue; // a picture is never copied onto itself, so a move cannot lose it
        // Example with confirm 3: Yes then Yes overwrites this file and all later ones without
        // asking. Yes then No overwrites this one and asks again at the next existing target.
        // Cancel on the second question sets stopped and copies nothing more, this file included.
        if (existsNoFollow(target) && confirm != 0 && !all) {
            const Answer a = app.prompter.Ask(DisplayName(e.name) + QStringLiteral("を上書きしてもよろしいですか？"),
                Buttons::YesNo, Icon::Exclamation, QString());
            if (a != Answer::Yes)
                continue;
            if (confirm > 1) {
                const Answer b = app.prompter.Ask(QStringLiteral("全て上書きしてもよろしいですか？"),
                    Buttons::YesNoCancel, Icon::Exclamation, QString());
                if (b == Answer::Cancel) {
                    out.stopped = true;
                    break;
                }
                all = b == Answer::Yes;
            }
        }
        // A member's source is its work copy, so it is only ever copied. Its removal from the
        // archive is left to copyThenDelete.
        const bool move = moveSet.contains(k) && !isMember(e);
        const int err = move ? MoveFileSafely(source, target, true, writer) : CopyFileSafely(source, target, true, writer);
        // The first copy error ends the whole run; stopped then keeps copyThenDelete from deleting
        // anything.
        if (err != 0) {
            // Nothing partial is left behind; the copying ends and says why.
            QString title = QStringLiteral("imgCopyErr err=") + QString::number(err);
            ShowErrorBox(app.prompter, err, title, app.ops.OperationCode);
            out.stopped = true;
            break;
        }
        // arrived records copies and moves alike. Only moves lose their cache file, because their
        // source path no longer exists.
        out.arrived.insert(k);
        if (move) {
            out.moved.insert(k);
            DeleteCacheFileOf(app, source);
        }
    }
    return out;
}

bool DeleteMarkedFiles(AppContext& app, CatalogListState& cat, const QString& folder, const QList<int>& entries,
    int confirm, const CatalogArchiveHooks& hooks, QSet<int>* deleted)
{
    bool changed = false;
    bool all = false;
    // What cannot go to the trash is deleted for good only when the user says so, as the main
    // window asks.
    int forGood = 0;
    // The trash fallback is settled once, before the loop, and holds for every file.
    const TrashFallback fallback = AskDeleteForGood(app, forGood);
    for (int k : entries) {
        if (k < 0 || k >= cat.CatalogList.size())
            continue;
        const CatalogEntry& e = cat.CatalogList[k];
        // Any entry with an archiveName is removed through hooks.remove, without a question or an
        // existence check. A failure or an unset hook leaves it quietly in place.
        if (!e.archiveName.isEmpty()) {
            const QString archive = JoinPath(folder, e.archiveName);
            if (hooks.remove && hooks.remove(archive, diskName(e)) == 0) {
                changed = true;
                if (deleted)
                    deleted->insert(k);
            }
            continue;
        }
        const QString path = JoinPath(folder, diskName(e));
        // Files already gone are skipped silently and do not count as changed.
        if (!existsNoFollow(path))
            continue;
        if (confirm != 0 && !all) {
            const Answer a = app.prompter.Ask(DisplayName(diskName(e)) + QStringLiteral("を削除してもよろしいですか？"),
                Buttons::YesNo, Icon::Exclamation, QString());
            if (a != Answer::Yes)
                continue;
            if (confirm > 1) {
                const Answer b = app.prompter.Ask(QStringLiteral("全て削除してもよろしいですか？"), Buttons::YesNoCancel,
                    Icon::Exclamation, QString());
                // Cancel ends the loop. Files deleted before it stay deleted.
                if (b == Answer::Cancel)
                    break;
                all = b == Answer::Yes;
            }
        }
        if (const int err = DeleteToTrash(path, fallback)) {
            if (forGood == 2)
                continue; // kept, as the user chose
            QString title = QStringLiteral("ファイルの削除");
            // Any other delete error is reported, and the loop goes on with the next file.
            ShowErrorBox(app.prompter, err, title, app.ops.OperationCode);
            continue;
        }
        changed = true;
        if (deleted)
            deleted->insert(k);
        DeleteCacheFileOf(app, path);
    }
    return changed;
}

bool CatalogDeleteCommand(
    AppContext& app, CatalogModel& s, const QString& folder, const ConfirmFn& confirm, const CatalogArchiveHooks& hooks)
{
    int count = 0;
    for (CatalogEntry& e : s.cat.CatalogList)
        if (e.selected) {
            // Delete marks are set before the dialog, and they stay set if it is cancelled.
            e.mark2 = 1;
            ++count;
        }
    // With nothing selected, no dialog is shown.
    if (count == 0)
        return false;
    app.ops.OperationCode = 51;
    if (!confirm({ 51, QStringLiteral("削除の確認"), QString::number(count) + QStringLiteral("個の画像ﾌｧｲﾙを削除します。"),
            QString(), false }))
        return false;
    // This also takes entries that carried a delete mark from earlier marking, even when they are
    // not selected.
    const QList<int> entries = entriesWhere(s.cat, [](const CatalogEntry& e) { return e.selected || e.mark2; });
    // count is used as confirm. One selected asks per file only; two or more also offer the
    // question for all.
    const bool changed = DeleteMarkedFiles(app, s.cat, folder, entries, count, hooks);
    if (changed)
        s.ClearHighlight();
    return changed;
}

void CatalogCopyCommand(AppContext& app, CatalogModel& s, const QString& folder, const ConfirmFn& confirm,
    const CatalogArchiveHooks& hooks, const FileWriter& writer)
{
    // The operation code is set before the dialog, so any error box shown later carries it.
    app.ops.OperationCode = 50;
    // OK with a blank CopyDir also ends the command.
    if (!confirm({ 50, QStringLiteral("複写の確認"),
            QString::number(s.CatalogSelectedCount) + QStringLiteral("個の画像ﾌｧｲﾙを複写します。"),
            QStringLiteral("複写先ﾃﾞｨﾚｸﾄﾘ："), true })
        || app.settings.env.CopyDir.trimmed().isEmpty())
        return;
    const QList<int> entries = entriesWhere(s.cat, [](const CatalogEntry& e) { return e.selected || e.mark1; });
    // CatalogSelectedCount is used as confirm; the result is ignored because a copy leaves the
    // catalog as it was.
    CopyMarkedFiles(app, s.cat, folder, app.settings.env.CopyDir, entries, {}, s.CatalogSelectedCount, hooks, writer);
}

bool CatalogMoveCommand(AppContext& app, CatalogModel& s, const QString& folder, const ConfirmFn& confirm,
    const CatalogArchiveHooks& hooks, const FileWriter& writer)
{
    app.ops.OperationCode = 52;
    if (!confirm({ 52, QStringLiteral("移動の確認"),
            QString::number(s.CatalogSelectedCount)
                + QStringLiteral("個の画像ﾌｧｲﾙを移動します。画像一覧画面は閉じられます。"),
            QStringLiteral("移動先ﾃﾞｨﾚｸﾄﾘ："), true })
        || app.settings.env.CopyDir.trimmed().isEmpty())
        return false;
    // Delete marks let DropDeletedEntries later drop the moved entries whose files are gone.
    for (CatalogEntry& e : s.cat.CatalogList)
        if (e.selected)
            e.mark2 = 1;
    const QList<int> moves = entriesWhere(s.cat, [](const CatalogEntry& e) { return e.selected != 0; });
    // The same list serves as copies and deletes. Every entry therefore goes to the move set or
    // the member moves, and none is deleted without a copy.
    return copyThenDelete(app, s.cat, folder, moves, moves, hooks, writer);
}

bool CatalogAllProcCommand(AppContext& app, CatalogModel& s, const QString& folder, const ConfirmFn& confirm,
    const CatalogArchiveHooks& hooks, const FileWriter& writer)
{
    // The three counts do not overlap: both marks count as a move, mark2 alone as a delete, mark1
    // alone as a copy.
    s.MoveMarkCount = s.DeleteMarkCount = s.CopyMarkCount = 0;
    for (const CatalogEntry& e : s.cat.CatalogList) {
        if (e.mark1 && e.mark2)
            ++s.MoveMarkCount;
        else if (e.mark2)
            ++s.DeleteMarkCount;
        else if (e.mark1)
            ++s.CopyMarkCount;
    }
    app.ops.OperationCode = 53;
    if (!confirm({ 53, QStringLiteral("複写・削除・移動の確認"),
            QStringLiteral("画像ﾌｧｲﾙを削除(") + QString::number(s.DeleteMarkCount) + QStringLiteral(")･複写(")
                + QString::number(s.CopyMarkCount) + QStringLiteral(")･移動(") + QString::number(s.MoveMarkCount)
                + QStringLiteral(")します。\r\n画像一覧画面は閉じられます。"),
            QStringLiteral("複写･移動先ﾃﾞｨﾚｸﾄﾘ："), true })
        || app.settings.env.CopyDir.trimmed().isEmpty())
        return false;
    // Only what carries a mark is touched: the counts above are what the user agreed to.
    const QList<int> copies = entriesWhere(s.cat, [](const CatalogEntry& e) { return e.mark1 != 0; });
    // An entry carrying both marks is in both lists, which copyThenDelete turns into a move.
    const QList<int> deletes = entriesWhere(s.cat, [](const CatalogEntry& e) { return e.mark2 != 0; });
    return copyThenDelete(app, s.cat, folder, copies, deletes, hooks, writer);
}

QList<RenameFailure> ApplyPendingRenames(CatalogListState& cat, const QString& folder, const CatalogArchiveHooks& hooks)
{
    QList<RenameFailure> failures;
    for (CatalogEntry& e : cat.CatalogList) {
        if (e.formerName.isEmpty())
            continue;
        const QString from = e.formerName, to = e.name;
        // Renaming a file back to its own name only clears the pending state.
        if (from == to) {
            e.formerName.clear();
            continue;
        }
        const bool member = !e.archiveName.isEmpty();
        if (member && !hooks.rename)
            continue; // members wait for the archiver
        // An empty target name or one containing '/' keeps this error and fails without touching
        // the disk.
        int err = ErrPathFileAccess;
        if (!to.isEmpty() && !to.contains(QLatin1Char('/')))
            err = member ? (hooks.rename(JoinPath(folder, e.archiveName), from, to) == 0 ? 0 : ErrPathFileAccess)
                         : RenameNoReplace(JoinPath(folder, from), JoinPath(folder, to));
        // A failed entry keeps formerName, so diskName still finds its file under the old name.
        if (err != 0) {
            failures << RenameFailure { from, to, err };
            continue;
        }
        e.formerName.clear();
    }
    return failures;
}

int DropDeletedEntries(CatalogListState& cat, const QString& folder)
{
    int rowsGone = 0;
    QList<int> kept;
    // Only entries in DisplayOrder are looked at; other entries keep their marks.
    for (int k : std::as_const(cat.DisplayOrder)) {
        if (k < 0 || k >= cat.CatalogList.size())
            continue;
        CatalogEntry& e = cat.CatalogList[k];
        if (e.mark2) {
            e.mark2 = 0;
            // A picture the user chose to keep stays, whatever mark it had.
            const bool member = isMember(e);
            // A plain file that still exists stays, because its deletion was declined or failed. A
            // member always leaves, since its presence cannot be checked on disk.
            if (member || !existsNoFollow(JoinPath(folder, diskName(e)))) {
                e.chosen = 0;
                e.mark1 = 0;
                e.selected = 0;
                // Only plain files count as rows of the main list.
                rowsGone += member ? 0 : 1;
                continue;
            }
        }
        kept << k;
    }
    cat.DisplayOrder = kept;
    // EntryCount always ends equal to the size of the new display order.
    cat.EntryCount = int(kept.size());
    return rowsGone;
}

void SelListSort(CatalogListState& cat, int key, int order)
{
    const int n = int(cat.CatalogList.size());
    // Each key begins with the entry's 1-based index, zero-padded to w digits, which also keeps
    // equal fields in list order.
    const int w = SortIndexWidth(n);
    QStringList keys;
    int width = 0;
    for (int i = 0; i < n; ++i) {
        const CatalogEntry& e = cat.CatalogList[i];
        // Unchosen entries are left out of the rebuilt display order entirely.
        if (e.chosen == 0)
            continue;
        keys << QString::number(i + 1).rightJustified(w, QLatin1Char('0'))
                + SortKeyField(key, e.name, e.extension, e.size, e.dateText, &width);
    }
    // With width 0 the sort span is the w-digit index prefix at position 1; otherwise it is the
    // width-character field after it, at position w+1.
    if (!keys.isEmpty())
        SortStrings(keys, width == 0 ? 1 : w + 1, width == 0 ? w : width, 0, int(keys.size()) - 1, order);
    cat.DisplayOrder.clear();
    for (const QString& k : std::as_const(keys))
        cat.DisplayOrder << k.left(w).toInt() - 1;
    cat.EntryCount = int(cat.DisplayOrder.size());
}

} // namespace nubo
