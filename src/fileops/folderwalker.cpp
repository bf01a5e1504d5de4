/*
 * Walks folder trees with POSIX calls on exact native names, never leaving the starting device or
 * entering a mount point, for file searches, tree copies and moves, and folder deletion. Alongside
 * sit the name matchers (LIKE-style with "#" and bracket lists, or case-ignoring wildcards),
 * short-date parsing and date ranges. RunWhileResponsive runs work on a worker thread under a
 * nested event loop, PrompterOnThread carries that work's questions to a home thread, and
 * QueuedTreeCopyObserver forwards its progress there, merging steps that come too fast.
 * CopyFolderTree first plans the whole tree, making target folders on the way, then copies files
 * and recreates links, recording each source's state before its copy. RemoveCopiedSource acts only
 * on a complete result: it syncs the target, deletes sources that are unchanged, then removes
 * emptied folders. DeleteFolderTree asks once per command before a tree holding files goes to the
 * trash.
 */
#include "fileops/folderwalker.h"

#include "core/appcontext.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/mounts.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/startup.h"

#include "fileops/fileengine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

// One token of a pattern (not "*") against one character. Sets next to the token's end; false on
// a mismatch. An unclosed bracket list matches nothing.
bool matchToken(QChar ch, const QString& pat, qsizetype p, bool like, Qt::CaseSensitivity cs, qsizetype* next)
{
    // Callers pass p below pat's size; next normally moves one past the token, or past the closing
    // bracket of a list.
    const QChar c = pat[p];
    *next = p + 1;
    if (c == QLatin1Char('?'))
        return true;
    // "#" and bracket lists exist only in LIKE mode; for WildcardMatch they are plain characters.
    if (like && c == QLatin1Char('#'))
        return ch.isDigit();
    if (like && c == QLatin1Char('[')) {
        // Without a closing "]" the token matches nothing, so "[ab" never matches.
        const qsizetype close = pat.indexOf(QLatin1Char(']'), p + 1);
        if (close < 0)
            return false;
        QStringView list = QStringView(pat).mid(p + 1, close - p - 1);
        bool negate = false;
        // A leading "!" inverts the list: "[!0-9]" takes any character but a digit.
        if (list.startsWith(QLatin1Char('!'))) {
            negate = true;
            list = list.mid(1);
        }
        bool in = false;
        for (qsizetype i = 0; i < list.size() && !in; ++i) {
            // "a-z" inside the list is a range by UTF-16 value; a "-" at either end, as in "[a-]",
            // is an ordinary member.
            if (i + 2 < list.size() && list[i + 1] == QLatin1Char('-')) {
                in = list[i] <= ch && ch <= list[i + 2];
                i += 2;
            } else {
                in = list[i] == ch;
            }
        }
        *next = close + 1;
        return in != negate;
    }
    // A plain character compares with the requested case rule: exact for LikeMatch, case ignored
    // for WildcardMatch.
    return QString::compare(QString(c), QString(ch), cs) == 0;
}

// Every token but "*" takes exactly one character, so on a mismatch only the last "*" needs to take
// one character more: the match stays linear in practice instead of backtracking without end on
// patterns such as "*a*a*a*b".
bool matchFrom(const QString& name, const QString& pat, bool like, Qt::CaseSensitivity cs)
{
    // starP and starN remember where to resume after the last run of stars: the pattern position
    // after it and the name position it has consumed up to.
    qsizetype n = 0, p = 0;
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        // A run of stars counts as one, and it first takes nothing.
        if (p < pat.size() && pat[p] == QLatin1Char('*')) {
            while (p < pat.size() && pat[p] == QLatin1Char('*'))
                ++p;
            starP = p;
            starN = n;
            continue;
        }
        qsizetype next = p;
        if (p < pat.size() && matchToken(name[n], pat, p, like, cs, &next)) {
            p = next;
            ++n;
            continue;
        }
        // No star to fall back on, so the mismatch is final.
        if (starP < 0)
            return false;
        // The last star takes one character more and matching restarts after it. For "a*c" against
        // "abc": the star first takes nothing, "c" fails on "b", then the star takes "b" and "c"
        // matches "c".
        p = starP;
        n = ++starN;
    }
    // Once the name is used up only stars may remain, since they can take nothing.
    while (p < pat.size() && pat[p] == QLatin1Char('*'))
        ++p;
    return p == pat.size();
}

struct Listing {
    QStringList files; // in the folder's own order
    QStringList folders; // real folders on the same file system, in name order
    bool incomplete = false; // something that is neither (a mounted file system, a device ...)
    QStringList links; // links to folders (or dangling)
    bool readable = true;
};

// Mount points inside are never entered: not those of another file system (another device
// number), nor bind mounts of the same one (only the mount table knows those).
Listing listFolder(const QString& folder, dev_t device, const MountTable& mounts)
{
    // Entries are examined with lstat, so a link is seen as a link and classified by its target
    // below.
    Listing out;
    bool carried = true;
    const QByteArray f = NativeName(folder, &carried);
    if (!carried) {
        out.readable = false;
        return out;
    }
    DIR* d = ::opendir(f.constData());
    if (!d) {
        out.readable = false;
        return out;
    }
    while (const dirent* e = ::readdir(d)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        // Avoids "//name" when listing the root.
        const QByteArray child = (f == "/" ? QByteArray() : f) + '/' + e->d_name;
        const QString name = NameFromNative(QByteArray(e->d_name));
        struct stat st;
        // An entry that cannot be examined makes the listing incomplete rather than being guessed
        // at.
        if (::lstat(child.constData(), &st) != 0) {
            out.incomplete = true;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // A sub-folder counts only when it is on the walk's device and not in the mount table;
            // anything else marks the listing incomplete, so a copy of it is not reported
            // complete.
            if (st.st_dev == device && !mounts.IsMountPoint(child))
                out.folders << name;
            else
                out.incomplete = true;
        } else if (S_ISREG(st.st_mode)) {
            out.files << name;
        } else if (S_ISLNK(st.st_mode)) {
            // A link to a regular file is treated like the file; links to folders and dangling
            // links are kept apart, to be recreated as links rather than followed.
            struct stat target;
            if (::stat(child.constData(), &target) == 0 && S_ISREG(target.st_mode))
                out.files << name;
            else
                out.links << name;
        } else {
            out.incomplete = true;
        }
    }
    ::closedir(d);
    // Folders are sorted so walks visit them in a fixed order; files keep the order readdir gave.
    std::sort(out.folders.begin(), out.folders.end());
    return out;
}

// Uses lstat, so for a link it reports the link's own device and isDir false; callers that need a
// real folder therefore refuse links.
bool deviceOf(const QString& path, dev_t* dev, bool* isDir = nullptr)
{
    struct stat st;
    const QByteArray p = NativeName(path);
    if (p.isEmpty() || ::lstat(p.constData(), &st) != 0)
        return false;
    *dev = st.st_dev;
    if (isDir)
        *isDir = S_ISDIR(st.st_mode);
    return true;
}

} // namespace

bool LikeMatch(const QString& name, const QString& pattern)
{
    // An empty pattern matches nothing, not even an empty name.
    if (pattern.isEmpty())
        return false;
    return matchFrom(name, pattern, true, Qt::CaseSensitive);
}

bool WildcardMatch(const QString& name, const QString& pattern)
{
    const QString p = pattern.trimmed();
    // "*.*" matches every name, also one with no dot that matchFrom would reject.
    if (p == QLatin1String("*.*"))
        return true;
    return !p.isEmpty() && matchFrom(name, p, false, Qt::CaseInsensitive);
}

QDate ParseShortDate(const QString& text)
{
    // Expects year/month/day, each part trimmed; anything else gives an invalid QDate, as does a
    // month or day out of range.
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return QDate();
    bool oky, okm, okd;
    int y = parts[0].trimmed().toInt(&oky);
    const int m = parts[1].trimmed().toInt(&okm);
    const int d = parts[2].trimmed().toInt(&okd);
    if (!oky || !okm || !okd || y < 0)
        return QDate();
    // A year of one or two digits is filled in: "24/1/5" gives 2024-01-05 and "95/1/5" gives
    // 1995-01-05, while "0024" keeps the year 24.
    if (parts[0].trimmed().size() <= 2)
        y += y < 30 ? 2000 : 1900;
    return QDate(y, m, d);
}

QDate MonthsBefore(const QDate& day, int n)
{
    // Months are counted from year zero, so going n months back is one subtraction, then a split
    // into year and month.
    int months = day.year() * 12 + (day.month() - 1) - n;
    const int y = months / 12, m = months % 12 + 1;
    // The day is added to the first of the month rather than set, so a day that month lacks spills
    // forward: 2024-03-31 one month back gives February, and February 1 plus 30 days is
    // 2024-03-02.
    return QDate(y, m, 1).addDays(day.day() - 1);
}

DateRange DateRangeFor(int option, const QStringList& texts, const QDate& today)
{
    // A missing or non-numeric text counts as 0, so options 1 and 2 then cover only today.
    auto number = [&](int i) { return i < texts.size() ? texts[i].trimmed().toInt() : 0; };
    switch (option) {
    case 0:
        // Option 0 takes texts 0 and 1 as dates, option 1 a month count from text 2, option 2 a
        // day count from text 3; any other option gives an empty range.
        return { ParseShortDate(texts.value(0)), ParseShortDate(texts.value(1)) };
    case 1:
        return { MonthsBefore(today, number(2)), today };
    case 2:
        return { today.addDays(-number(3)), today };
    default:
        return {};
    }
}

namespace {

// Unlike listFolder, only regular files are taken (links are dropped, not followed), entries lstat
// fails on are passed over silently, and each entry keeps its native path and stat result.
bool readEntries(const QByteArray& native, dev_t device, const MountTable& mounts, QList<WalkEntry>& files,
    QList<WalkEntry>& folders)
{
    DIR* d = ::opendir(native.constData());
    if (!d)
        return false;
    const QByteArray prefix = native == "/" ? QByteArray("/") : native + '/';
    while (const dirent* e = ::readdir(d)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        WalkEntry w;
        w.native = prefix + e->d_name;
        if (::lstat(w.native.constData(), &w.st) != 0)
            continue;
        w.name = NameFromNative(QByteArray(e->d_name));
        if (S_ISREG(w.st.st_mode))
            files << std::move(w);
        else if (S_ISDIR(w.st.st_mode) && w.st.st_dev == device && !mounts.IsMountPoint(w.native))
            folders << std::move(w);
    }
    ::closedir(d);
    // Only folders are sorted; files keep readdir order.
    std::sort(folders.begin(), folders.end(), [](const WalkEntry& a, const WalkEntry& b) { return a.name < b.name; });
    return true;
}

// Visits a folder before its sub-folders; only an unreadable starting folder gives false,
// unreadable sub-folders are just skipped.
bool walkEntries(const QString& folder, const QByteArray& native, dev_t device, const MountTable& mounts, bool recurse,
    const std::atomic<bool>& stop, const WalkVisitor& visit)
{
    QList<WalkEntry> files, folders;
    if (!readEntries(native, device, mounts, files, folders))
        return false;
    visit(folder, files, folders);
    if (!recurse)
        return true;
    for (const WalkEntry& sub : folders) {
        // Checked between sub-folders, so a walk ends at a folder boundary.
        if (stop.load())
            break;
        walkEntries(JoinPath(folder, sub.name), sub.native, device, mounts, true, stop, visit);
    }
    return true;
}

} // namespace

bool WalkEntries(const QString& root, bool recurse, const std::atomic<bool>& stop, const WalkVisitor& visit)
{
    bool carried = true;
    const QByteArray native = NativeName(root, &carried);
    struct stat st;
    // The root is followed with stat, so a link to a folder may start a walk; its device then
    // bounds the whole walk.
    if (!carried || native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return walkEntries(WithoutTrailingSlash(root), native, st.st_dev, MountTable::Current(), recurse, stop, visit);
}

QStringList WalkableDrives()
{
    // Virtual and system file systems are not offered as walk roots.
    static const QStringList pseudo = { "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue", "debugfs",
        "tracefs", "securityfs", "pstore", "bpf", "autofs", "hugetlbfs", "fusectl", "configfs", "binfmt_misc",
        "overlay", "squashfs", "nsfs", "rpc_pipefs", "efivarfs", "fuse.portal", "ramfs" };
    QStringList out;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || pseudo.contains(QString::fromLatin1(v.fileSystemType())))
            continue;
        // A root path mounted twice is listed once.
        if (!out.contains(v.rootPath()))
            out << v.rootPath();
    }
    std::sort(out.begin(), out.end());
    return out;
}

void RunWhileResponsive(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
    // work runs on a new thread while this thread waits in a nested event loop that still
    // processes events under flags; wait then joins the thread, so anything work captured by
    // reference stays valid until it ends.
    std::unique_ptr<QThread> worker(QThread::create(work));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // finished is delivered through this thread's queue, so it cannot slip past exec().
    loop.exec(flags);
    worker->wait();
}

PrompterOnThread::PrompterOnThread(Prompter& target, QObject* home)
    : target_(target)
    , home_(home ? home : QCoreApplication::instance())
{
}

// T is an optional: empty when the question could not be asked.
template <typename T, typename F> T PrompterOnThread::call(F&& ask)
{
    T answer;
    QObject* home = home_.data();
    // When the home object is gone the optional stays empty and the caller's fallback applies.
    if (!home)
        return answer;
    // Already on the home thread a blocking queued call would wait on itself forever, so the
    // question is asked directly.
    if (QThread::currentThread() == home->thread())
        return ask();
    // The worker blocks until the home thread has run ask, which is what lets answer and the
    // arguments be captured by reference.
    QMetaObject::invokeMethod(
        home, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}

Answer PrompterOnThread::Ask(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    // A question that could not be asked counts as declined: No for Yes/No questions, otherwise
    // Cancel.
    const Answer cancelled = buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    return call<std::optional<Answer>>([&] { return target_.Ask(text, buttons, icon, title); }).value_or(cancelled);
}

std::optional<QString> PrompterOnThread::Input(const QString& prompt, const QString& title, const QString& initial)
{
    return call<std::optional<QString>>([&] { return target_.Input(prompt, title, initial); });
}

std::optional<FileDialogResult> PrompterOnThread::OpenFile(const FileDialogRequest& request)
{
    return call<std::optional<FileDialogResult>>([&] { return target_.OpenFile(request); });
}

std::optional<FileDialogResult> PrompterOnThread::SaveFile(const FileDialogRequest& request)
{
    return call<std::optional<FileDialogResult>>([&] { return target_.SaveFile(request); });
}

std::optional<QString> PrompterOnThread::PickFolder(const QString& title, const QString& start)
{
    return call<std::optional<QString>>([&] { return target_.PickFolder(title, start); });
}

std::optional<QColor> PrompterOnThread::PickColor(const QColor& initial)
{
    return call<std::optional<QColor>>([&] { return target_.PickColor(initial); });
}

std::optional<QFont> PrompterOnThread::PickFont(const QFont& initial)
{
    return call<std::optional<QFont>>([&] { return target_.PickFont(initial); });
}

// Steps come faster than a window repaints: only the newest waits to be shown, so the window
// never lags behind a copy of many small files.
struct QueuedTreeCopyObserver::Latest {
    QMutex mutex;
    bool queued = false;
    int done = 0;
    QString source, target;
};

// latest_ is shared so a queued call can still read it after this observer is gone.
QueuedTreeCopyObserver::QueuedTreeCopyObserver(TreeCopyObserver* target, QObject* home)
    : target_(target)
    , home_(home)
    , latest_(std::make_shared<Latest>())
{
}

void QueuedTreeCopyObserver::Begin(const QString& source, const QString& copyDir)
{
    // Each queued call carries its own copy of home_ and calls target_ on the home thread only
    // while the home object lives.
    if (home_)
        QMetaObject::invokeMethod(
            home_.data(),
            [t = target_, h = home_, source, copyDir] {
                if (h)
                    t->Begin(source, copyDir);
            },
            Qt::QueuedConnection);
}

void QueuedTreeCopyObserver::Step(int done, const QString& source, const QString& target)
{
    if (!home_)
        return;
    // Runs on the worker; the newest values overwrite older ones under the mutex.
    QMutexLocker lock(&latest_->mutex);
    latest_->done = done;
    latest_->source = source;
    latest_->target = target;
    // A call is already waiting and will show these values, so none is queued: 50 steps before the
    // home thread gets to it give one call showing step 50.
    if (latest_->queued)
        return;
    latest_->queued = true;
    QMetaObject::invokeMethod(
        home_.data(),
        [t = target_, h = home_, latest = latest_] {
            QMutexLocker lock(&latest->mutex);
            // Clearing queued under the lock lets the next Step queue a new call; the values are
            // copied out before unlocking.
            latest->queued = false;
            const int done = latest->done;
            const QString source = latest->source, target = latest->target;
            // Unlocked before calling the target, so a slow repaint never holds up the worker's
            // Step.
            lock.unlock();
            if (h)
                t->Step(done, source, target);
        },
        Qt::QueuedConnection);
}

void QueuedTreeCopyObserver::Finish()
{
    // Queued to the same object as Begin and Step, so the home thread sees it after them.
    if (home_)
        QMetaObject::invokeMethod(
            home_.data(),
            [t = target_, h = home_] {
                if (h)
                    t->Finish();
            },
            Qt::QueuedConnection);
}

// The mount table is read once and serves every walk of this walker.
FolderWalker::FolderWalker(AppContext& app)
    : app_(app)
    , mounts_(MountTable::Current())
{
}

bool FolderWalker::stopped() const
{
    // The stop flag lives in the application context, so whatever sets it there ends a walk at its
    // next check.
    return app_.ops.WalkStopRequested.load();
}

void FolderWalker::add(const QString& line)
{
    // Every line is kept in results and also handed on at once when onResult is set.
    results << line;
    if (onResult)
        onResult(line);
}

void FolderWalker::walk(int mode, const QString& folder, const QString& pattern, unsigned long long device)
{
    // The device number passed down keeps the walk on the starting file system.
    const Listing l = listFolder(folder, dev_t(device), mounts_);
    if (!l.readable)
        return; // unreadable folders are passed over
    bool heading = false;
    for (const QString& name : l.files) {
        if (!WildcardMatch(name, pattern))
            continue;
        if (mode == 0) {
            // Mode 0 lists every matching file of a folder under one heading line for that folder
            // and counts it in matchCount.
            if (!heading)
                add(folder + QStringLiteral("---> "));
            heading = true;
            add(name + QStringLiteral("        "));
            ++matchCount;
        } else if (mode == 1) {
            // Mode 1 reports the first folder holding the name it looks for and descends no
            // further below that folder.
            add(JoinPath(folder, pattern));
            return;
        } else {
            // Mode 2 reports each folder holding any match once, then still walks its sub-folders.
            add(WithoutTrailingSlash(folder));
            break;
        }
    }
    for (const QString& sub : l.folders) {
        // pump lets events run before each sub-folder, which is how a stop request can arrive
        // during a long walk.
        if (pump)
            pump();
        if (stopped())
            return;
        walk(mode, JoinPath(folder, sub), pattern, device);
    }
}

void FolderWalker::SearchFiles(const QStringList& startFolders, const QString& pattern)
{
    matchCount = 0;
    for (const QString& f : startFolders) {
        dev_t dev;
        // Start folders that cannot be examined are skipped; each walk is bound to its own start's
        // device.
        if (stopped() || !deviceOf(f, &dev))
            continue;
        walk(0, WithoutTrailingSlash(f), pattern.trimmed(), dev);
    }
}

void FolderWalker::FindBrowser(const QString& fileName)
{
    for (const QString& d : drives) {
        dev_t dev;
        if (stopped() || !deviceOf(d, &dev))
            continue;
        walk(1, WithoutTrailingSlash(d), fileName.trimmed(), dev);
    }
}

void FolderWalker::FindPictureFolders(const QString& pattern)
{
    for (const QString& d : drives) {
        dev_t dev;
        if (stopped() || !deviceOf(d, &dev))
            continue;
        walk(2, WithoutTrailingSlash(d), pattern.trimmed(), dev);
    }
}

namespace {
struct TreeCopyPlan {
    QList<QPair<QString, QString>> files, links;
    bool incomplete = false;
    bool stopped = false;
};

void planCopy(AppContext& app, const QString& source, const QString& target, const QString& pattern, dev_t device,
    const struct stat& exclude, TreeCopyPlan& plan, TreeCopyResult& r, const std::function<void()>& pump,
    const MountTable& mounts)
{
    // Recorded parent first, in visit order, so RemoveCopiedSource can remove folders in reverse,
    // children before parents.
    r.sourceFolders << source;
    // Target folders are made while planning, so empty folders are copied too; a folder that
    // cannot be made takes its whole subtree out of the plan and marks it incomplete.
    if (!MakeFolderOneLevel(target)) {
        plan.incomplete = true;
        return;
    }
    const Listing l = listFolder(source, device, mounts);
    if (!l.readable || l.incomplete)
        plan.incomplete = true;
    // Only files pass the pattern; links are always taken.
    for (const QString& name : l.files)
        if (WildcardMatch(name, pattern))
            plan.files << qMakePair(JoinPath(source, name), JoinPath(target, name));
    for (const QString& name : l.links)
        plan.links << qMakePair(JoinPath(source, name), JoinPath(target, name));
    for (const QString& sub : l.folders) {
        if (pump)
            pump();
        if (app.ops.WalkStopRequested.load()) {
            plan.stopped = true;
            return;
        }
        const QString child = JoinPath(source, sub);
        struct stat st;
        // exclude holds the target root's device and inode, read in CopyFolderTree before planning
        // began.
        if (::lstat(NativeName(child).constData(), &st) == 0 && st.st_dev == exclude.st_dev
            && st.st_ino == exclude.st_ino)
            continue; // the copy itself, when it lies inside the source
        planCopy(app, child, JoinPath(target, sub), pattern, device, exclude, plan, r, pump, mounts);
        if (plan.stopped)
            return;
    }
}

int copyLink(const QString& source, const QString& target)
{
    const QByteArray s = NativeName(source), t = NativeName(target);
    if (s.isEmpty() || t.isEmpty())
        return ErrPathNotFound;
    QByteArray buf(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(s.constData(), buf.data(), buf.size() - 1);
    if (n < 0)
        return ErrorFromErrno(errno);
    // Sets the length to what readlink wrote, which has no terminating zero; the byte array's own
    // terminator then ends the text for symlink.
    buf.truncate(n);
    struct stat st;
    // An existing link at the target is replaced; anything else there is left and reported as
    // ErrFileExists.
    if (::lstat(t.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            return ErrFileExists;
        ::unlink(t.constData());
    }
    // The link text is copied as it stands, so a relative link stays relative to its new place.
    return ::symlink(buf.constData(), t.constData()) == 0 ? ErrNone : ErrorFromErrno(errno);
}
} // namespace

TreeCopyResult CopyFolderTree(AppContext& app, const QString& source, const QString& copyDir, const QString& pattern,
    TreeCopyObserver* observer, const std::function<void()>& pump, const FileWriter& writer)
{
    return CopyFolderTree(app, app.prompter, source, copyDir, pattern, observer, pump, writer);
}

TreeCopyResult CopyFolderTree(AppContext& app, Prompter& prompter, const QString& source, const QString& copyDir,
    const QString& pattern, TreeCopyObserver* observer, const std::function<void()>& pump, const FileWriter& writer)
{
    TreeCopyResult r;
    // Folders exactly as chosen: "pics " is not "pics".
    const QString src = WithoutTrailingSlash(source);
    dev_t device;
    bool isDir = false;
    // Any refusal returns an empty result whose complete is false, so RemoveCopiedSource refuses
    // it; deviceOf uses lstat, so a link given as source is not a folder and is refused.
    if (src.isEmpty() || copyDir.isEmpty() || !IsCarriable(src) || !IsCarriable(copyDir)
        || !deviceOf(src, &device, &isDir) || !isDir)
        return r;
    // The folder goes into copyDir under its own name: "/a/pics" into "/b" gives "/b/pics".
    r.targetRoot = JoinPath(copyDir, FileNamePart(src));
    if (SameFile(src, r.targetRoot))
        return r; // a folder onto itself: nothing to copy
    if (MakeFolderPath(copyDir) != ErrNone)
        return r;
    // A stop left over from an earlier command would otherwise end this one at once.
    app.ops.WalkStopRequested = false;
    TreeCopyPlan plan;
    struct stat exclude = {};
    // The target root is made before planning so its device and inode can be read into exclude for
    // planCopy.
    MakeFolderOneLevel(r.targetRoot);
    ::lstat(NativeName(r.targetRoot).constData(), &exclude);
    const MountTable mounts = MountTable::Current();
    planCopy(app, src, r.targetRoot, pattern, device, exclude, plan, r, pump, mounts);
    // pairs counts planned files only; links are not part of it.
    r.pairs = int(plan.files.size());
    r.stopped = plan.stopped;

    if (observer)
        observer->Begin(src, copyDir);
    bool failed = false;
    for (qsizetype i = 0; i < plan.files.size() && !r.stopped; ++i) {
        const auto& [from, to] = plan.files[i];
        if (observer)
            observer->Step(int(i + 1), from, to);
        // Made again in case the folder made while planning has gone since; a failure shows up as
        // the copy's own error.
        MakeFolderPath(DirectoryPart(to));
        struct stat before;
        // before receives the source's state from before the copy, which RemoveCopiedSource
        // compares later to keep sources edited meanwhile.
        const int err = CopyFileRecorded(from, to, true, writer, &before);
        // A full disk ends the whole copy after one message; other errors only skip that file.
        if (err == ErrDiskFull) {
            r.diskFull = true;
            prompter.Message(QStringLiteral("ディスクの空き容量が不足です.処理を中止します"));
            break;
        }
        if (err) {
            failed = true; // skipped, as single failures are
        } else {
            ++r.copied;
            r.done << plan.files[i];
            r.doneStamps << before;
        }
        if (pump)
            pump();
        if (app.ops.WalkStopRequested.load())
            r.stopped = true;
    }
    // Links are recreated after all files, and not at all once the copy has stopped or filled the
    // disk.
    for (const auto& link : std::as_const(plan.links)) {
        if (r.stopped || r.diskFull)
            break;
        struct stat before;
        if (::lstat(NativeName(link.first).constData(), &before) == 0 && copyLink(link.first, link.second) == ErrNone) {
            r.done << link;
            r.doneStamps << before;
        } else
            failed = true;
    }
    if (observer)
        observer->Finish();
    // Complete only when nothing was stopped, skipped or left out of the plan; only then will
    // RemoveCopiedSource delete the source.
    r.complete = !r.stopped && !r.diskFull && !failed && !plan.incomplete && r.copied == r.pairs;
    return r;
}

bool RemoveCopiedSource(const TreeCopyResult& copy)
{
    // Every done pair needs its stamp, matched by position.
    if (!copy.complete || copy.sourceFolders.isEmpty() || copy.doneStamps.size() != copy.done.size())
        return false;
    // The copies reach the disk before any source goes.
    const QByteArray root = NativeName(copy.targetRoot);
    // syncfs flushes the whole file system holding the target root; if it cannot be opened or
    // synced, no source is removed.
    const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    if (!synced)
        return false;
    for (qsizetype i = 0; i < copy.done.size(); ++i) {
        const auto& [from, to] = copy.done[i];
        struct stat s, t;
        const QByteArray sb = NativeName(from), tb = NativeName(to);
        // Pairs missing on either side are skipped, as are folders, which go only through rmdir
        // below.
        if (::lstat(sb.constData(), &s) != 0 || ::lstat(tb.constData(), &t) != 0 || S_ISDIR(s.st_mode))
            continue;
        if (s.st_dev == t.st_dev && s.st_ino == t.st_ino)
            continue; // the target reaches the source itself (a linked folder): it is the only copy
        // Changed since its copy started (an edit of the same size included): keep it.
        if (!SameVersion(s, copy.doneStamps[i]))
            continue;
        // A regular file goes only when its copy is a regular file of the same size.
        if (S_ISREG(s.st_mode) && (!S_ISREG(t.st_mode) || s.st_size != t.st_size))
            continue;
        ::unlink(sb.constData());
    }
    // Reverse recording order removes sub-folders before their parents; rmdir leaves any folder
    // still holding kept or unplanned entries.
    for (auto it = copy.sourceFolders.crbegin(); it != copy.sourceFolders.crend(); ++it)
        ::rmdir(NativeName(*it).constData()); // only when empty
    struct stat gone;
    // True only when the source root itself is gone, that is when everything below it went.
    return ::lstat(NativeName(copy.sourceFolders.first()).constData(), &gone) != 0;
}

namespace {
// Files or links anywhere below on the same device count; a tree of empty folders gives false.
bool treeHoldsFiles(const QString& folder, dev_t device, const MountTable& mounts)
{
    const Listing l = listFolder(folder, device, mounts);
    if (!l.files.isEmpty() || !l.links.isEmpty())
        return true;
    for (const QString& sub : l.folders)
        if (treeHoldsFiles(JoinPath(folder, sub), device, mounts))
            return true;
    return false;
}
} // namespace

int DeleteFolderTree(AppContext& app, const QString& folder, int& deleteConfirmState)
{
    return DeleteFolderTree(app, app.prompter, folder, deleteConfirmState);
}

int DeleteFolderTree(AppContext& app, Prompter& prompter, const QString& folder, int& deleteConfirmState)
{
    const QString f = WithoutTrailingSlash(folder);
    // The root, protected folders and paths NativeName cannot carry are refused before anything is
    // asked.
    if (f.isEmpty() || f == QLatin1String("/") || !IsCarriable(f) || IsProtectedFolder(f, app.core.ProgramDir))
        return ErrPathFileAccess;
    // deleteConfirmState holds one answer for a whole command: 0 not asked yet, 1 declined, so
    // this and every later call does nothing, 2 agreed, so no further question.
    if (deleteConfirmState == 1)
        return ErrNone;
    dev_t device;
    bool isDir = false;
    if (!deviceOf(f, &device, &isDir))
        return ErrPathNotFound;
    // Asked only for a folder with files somewhere below; an empty tree, or a path that is not a
    // folder, goes to the trash without asking.
    if (isDir && deleteConfirmState == 0 && treeHoldsFiles(f, device, MountTable::Current())) {
        if (prompter.Ask(QStringLiteral("全てのｻﾌﾞﾃﾞｨﾚｸﾄﾘを削除してもよろしいですか？"), Buttons::YesNo,
                Icon::Exclamation, QString())
            != Answer::Yes) {
            // The refusal is remembered, so the rest of the command skips its folders after one
            // message.
            deleteConfirmState = 1;
            prompter.Message(QStringLiteral("処理を中止します"));
            return ErrNone;
        }
        deleteConfirmState = 2;
    }
    // The callback is asked about a path, shown by its display name, and returns true only when
    // the answer is Yes.
    return DeleteToTrash(f, [&prompter](const QString& path, int) {
        return prompter.Ask(DisplayName(FileNamePart(path)) + QStringLiteral("はごみ箱に移せません。")
                       + QStringLiteral("\r\n") + QStringLiteral("完全に削除してもよろしいですか？"),
                   Buttons::YesNo, Icon::Exclamation, QString())
            == Answer::Yes;
    });
}

} // namespace nubo
