#pragma once
#include "core/mounts.h"
#include "core/prompter.h"
#include "fileops/safecopy.h"

#include <QEventLoop>
#include <QPointer>

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace nubo {

class AppContext;

// File-name patterns of the search dialog: "?" one character, "*" any run, "#" one digit,
// "[a-z]" one of a list, "[!...]" one not in it; everything else as itself, case included.
bool LikeMatch(const QString& name, const QString& pattern);
// Patterns of the folder walker, matched as a file system matches wildcards: case ignored,
// "?" one character, "*" any run, and "*.*" every name.
bool WildcardMatch(const QString& name, const QString& pattern);

// "yy/mm/dd" (or with a four-digit year); an invalid date when the text is none.
QDate ParseShortDate(const QString& text);
// The same day of the month n months before; a day beyond the month's end rolls on.
QDate MonthsBefore(const QDate& day, int n);
// The range of the date condition: option 0 from Text1(0) to Text1(1), 1 the last n months
// (n in Text1(2)), 2 the last n days (n in Text1(3)); -1 (no option) an empty range.
struct DateRange {
    QDate from, to;
    bool Contains(const QDate& d) const { return d.isValid() && from.isValid() && from <= d && d <= to; }
};
DateRange DateRangeFor(int option, const QStringList& texts, const QDate& today);

// One entry of a folder as a walk sees it: its name, its exact path and its own status (a link
// is never followed).
struct WalkEntry {
    QString name;
    QByteArray native;
    struct stat st;
};
// What a walk hands over per folder: the folder, its regular files in listing order and its
// real subfolders (no links, no mount points, nothing of another file system) in name order.
using WalkVisitor
    = std::function<void(const QString& folder, const QList<WalkEntry>& files, const QList<WalkEntry>& folders)>;
// Walks a folder, and with recurse every subfolder depth first, on the calling thread (a worker
// may call it); stops at the next folder once stop is set. False when the folder cannot be read.
bool WalkEntries(const QString& root, bool recurse, const std::atomic<bool>& stop, const WalkVisitor& visit);

// Runs work on a thread of its own and returns once it has finished; meanwhile the calling
// thread goes on handling its events, so a window paints and its stop button and Esc get
// through without the work itself turning the event loop.
// flags ExcludeUserInputEvents: the windows paint but take no input meanwhile (for work with no
// stop button, so no other command can start under it).
void RunWhileResponsive(
    const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Lets work on another thread ask the user: each question goes to `target` on the thread of
// `home`, whose event loop runs meanwhile (as RunWhileResponsive's does), and the worker waits
// for the answer. Asked on home's own thread, it asks directly; once home is gone every question
// is cancelled.
class PrompterOnThread : public Prompter {
public:
    PrompterOnThread(Prompter& target, QObject* home);
    Answer Ask(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> Input(const QString& prompt, const QString& title, const QString& initial) override;
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override;
    std::optional<QString> PickFolder(const QString& title, const QString& start) override;
    std::optional<QColor> PickColor(const QColor& initial) override;
    std::optional<QFont> PickFont(const QFont& initial) override;

private:
    template <typename T, typename F> T call(F&& ask);
    Prompter& target_;
    QPointer<QObject> home_;
};

// Every mounted file system a walk over "every drive" visits, pseudo file systems left out.
QStringList WalkableDrives();

// The walker: depth first, never following a link to a folder and never entering another
// mounted file system below its start.
class FolderWalker {
public:
    explicit FolderWalker(AppContext& app);

    QStringList drives; // the roots of "every drive"
    std::function<void()> pump; // lets pending window events through
    std::function<void(const QString&)> onResult; // each line as it is added
    QStringList results; // List1
    int matchCount = 0;

    // Mode 0: lists matching files under a folder heading for each start folder.
    void SearchFiles(const QStringList& startFolders, const QString& pattern);
    // Mode 1: the full path of the first match in a folder; its subfolders are not visited.
    void FindBrowser(const QString& fileName);
    // Mode 2: every folder holding at least one match.
    void FindPictureFolders(const QString& pattern);

private:
    bool stopped() const;
    void walk(int mode, const QString& folder, const QString& pattern, unsigned long long device);
    void add(const QString& line);
    AppContext& app_;
    MountTable mounts_; // read at the walk's start
};

// What the copy window of a folder-tree copy shows; replaceable in tests.
class TreeCopyObserver {
public:
    virtual ~TreeCopyObserver() = default;
    virtual void Begin(const QString& source, const QString& copyDir) = 0;
    virtual void Step(int done, const QString& source, const QString& target) = 0;
    virtual void Finish() = 0;
};

// Hands a copy's progress from the copying thread to an observer on the thread of `home`
// (usually the observer's window) without waiting; nothing arrives once home is gone.
class QueuedTreeCopyObserver : public TreeCopyObserver {
public:
    QueuedTreeCopyObserver(TreeCopyObserver* target, QObject* home);
    void Begin(const QString& source, const QString& copyDir) override;
    void Step(int done, const QString& source, const QString& target) override;
    void Finish() override;

private:
    struct Latest; // the newest step not yet shown
    TreeCopyObserver* target_;
    QPointer<QObject> home_;
    std::shared_ptr<Latest> latest_;
};

struct TreeCopyResult {
    int pairs = 0; // CopyPairCount
    int copied = 0; // files that reached the target
    bool stopped = false, diskFull = false;
    bool complete = false; // every file, folder and link reached the target
    QString targetRoot; // the copy of the source folder
    QList<QPair<QString, QString>> done; // (source, target) of every entry that arrived
    QList<struct stat> doneStamps; // per entry of done: the source as its copy started
    QStringList sourceFolders; // every folder walked, outermost first
};

// Mode 3: copies the folder (its files matching pattern) into copyDir; an existing target
// file is replaced. Links to folders are made again as links, never followed.
// Questions go to `prompter` (app's own in the overload without it).
TreeCopyResult CopyFolderTree(AppContext& app, Prompter& prompter, const QString& source, const QString& copyDir,
    const QString& pattern = QStringLiteral("*.*"), TreeCopyObserver* observer = nullptr,
    const std::function<void()>& pump = {}, const FileWriter& writer = FileWriter::System());
TreeCopyResult CopyFolderTree(AppContext& app, const QString& source, const QString& copyDir,
    const QString& pattern = QStringLiteral("*.*"), TreeCopyObserver* observer = nullptr,
    const std::function<void()>& pump = {}, const FileWriter& writer = FileWriter::System());

// Mode 4: deletes a folder tree to the trash. deleteConfirmState 0 asks once before any file
// goes, 2 does not ask; a refusal sets it to 1 and leaves everything. The root, the home
// folder, the program folder and mount points are never deleted. Returns 0 or an error number.
int DeleteFolderTree(AppContext& app, Prompter& prompter, const QString& folder, int& deleteConfirmState);
int DeleteFolderTree(AppContext& app, const QString& folder, int& deleteConfirmState);

// Removes for good what a completed tree copy brought over, then the emptied folders; anything
// else that appeared meanwhile stays, and so does a file whose size, modification time or
// inode changed after its copy started. Returns true when the source folder is gone.
bool RemoveCopiedSource(const TreeCopyResult& copy);

} // namespace nubo
