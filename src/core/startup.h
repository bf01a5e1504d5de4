#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace nubo {

class AppContext;
struct CoreState;
struct PicEnvSettings;

// NUBO_HOME when set; else the executable's folder when writable; else $XDG_DATA_HOME/nubo.
QString ResolveProgramDir(const QString& executableDir);
// The command line as one text from the program's arguments. A file manager passes every
// chosen file as an argument of its own: the first, when it names an existing file, is the
// picture to open; otherwise the arguments are joined as a typed command line would be.
QString CommandLineFromArguments(const QStringList& arguments);
// The user's guide's first page (help/index.html) beside the program or where it is installed.
QString FindHelpIndex(const QString& programDir);
// Fills the folders and file paths of the core state for a program folder and command line.
CoreState MakeCoreState(const QString& programDir, const QString& commandLine);

// The folder to open at start, without a trailing "/".
QString ChooseStartFolder(const QString& windowsDir, const PicEnvSettings& env, const QString& endDir);
// Makes sure the cache (or work) folder named in the settings exists; an empty setting takes
// the folder beside the program. A cache folder nubo makes is marked as a cache root; an
// existing folder only when it is empty or the one beside the program.
void EnsureCacheFolder(const QString& programDir, PicEnvSettings& env);
// The mark of a cache root (the cache directory tagging convention).
constexpr const char* kCacheTagName = "CACHEDIR.TAG";
// True when the folder carries nubo's cache mark; cache files are written, read and deleted
// only below such a folder.
bool IsCacheRoot(const QString& folder);
[[nodiscard]] bool MarkCacheRoot(const QString& folder);
void EnsureWorkFolder(const QString& programDir, PicEnvSettings& env);

// The six-line message shown when the imaging back ends cannot decode.
QString MissingImagingMessage();

// True when a folder must never be deleted or emptied whole: the root, the home folder,
// the program folder, a folder that holds either of them, or a mount point.
bool IsProtectedFolder(const QString& path, const QString& programDir = QString());
// Deletes everything below folder for good, without following links; false on any failure.
bool RemoveTreeContents(const QString& folder);
// Mode 0: the cache folder and everything in it is deleted and the empty folder made again.
bool ClearCache(AppContext& app, int mode = 0);
// Empties a marked cache root for good and leaves it in place (marked); protected and unmarked
// folders are refused.
bool ClearCacheFolder(AppContext& app, const QString& folder);
// 0 at start-up, 1 from the environment dialog, 2 before clearing from the catalog options.
void CacheSizeCheck(AppContext& app, int mode);

// Start-up trace texts appear only for the command line "C".
void TraceMessage(AppContext& app, const QString& text);

} // namespace nubo
