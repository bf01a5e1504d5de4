#include "core/startup.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/mounts.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

QString ResolveProgramDir(const QString& executableDir)
{
    const QString home = qEnvironmentVariable("NUBO_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return WithoutTrailingSlash(QDir::cleanPath(QDir(home).absolutePath()));
    }
    // A portable copy or a build tree keeps its files beside the program; an installed one
    // never does, even when root could write to the system's program folder.
    const QString exe = QDir::cleanPath(executableDir);
    const bool systemFolder = exe == QLatin1String("/bin") || exe == QLatin1String("/sbin")
        || exe == QLatin1String("/usr") || exe.startsWith(QLatin1String("/usr/"));
    if (!executableDir.isEmpty() && !systemFolder && ::access(NativeName(executableDir).constData(), W_OK) == 0)
        return WithoutTrailingSlash(exe);
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = JoinPath(data, QStringLiteral("nubo"));
    QDir().mkpath(dir);
    return dir;
}

QString CommandLineFromArguments(const QStringList& arguments)
{
    struct stat st { };
    bool ok = false;
    const QByteArray first = arguments.isEmpty() ? QByteArray() : NativeName(arguments.first(), &ok);
    if (arguments.size() > 1 && ok && ::stat(first.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return arguments.first();
    return arguments.join(QLatin1Char(' '));
}

QString FindHelpIndex(const QString& programDir)
{
    // Beside the program (a portable copy, a build tree), else where the package installs it.
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString candidates[] = { JoinPath(programDir, QStringLiteral("help/index.html")),
        JoinPath(appDir, QStringLiteral("help/index.html")),
        JoinPath(appDir, QStringLiteral("../share/nubo/help/index.html")) };
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return QFileInfo(c).absoluteFilePath();
    return candidates[0];
}

CoreState MakeCoreState(const QString& programDir, const QString& commandLine)
{
    CoreState c;
    c.ProgramDir = programDir;
    c.WindowsDir = WithoutTrailingSlash(QDir::homePath());
    c.SettingsFilePath = JoinPath(programDir, QStringLiteral("nubo.ini"));
    c.HelpFilePath = FindHelpIndex(programDir);
    c.CommandLine = commandLine;
    c.Trace = commandLine == QLatin1String("C");
    return c;
}

QString ChooseStartFolder(const QString& windowsDir, const PicEnvSettings& env, const QString& endDir)
{
    QString folder = windowsDir;
    if (env.iniDirChk) {
        if (env.iniDirChk2) {
            if (!endDir.isEmpty())
                folder = endDir;
        } else if (!env.iniDir.isEmpty()) {
            folder = env.iniDir;
        }
    }
    return WithoutTrailingSlash(folder);
}

static void ensureFolder(const QString& programDir, QString& setting, const char* name)
{
    if (!setting.trimmed().isEmpty() && FolderError(setting.trimmed()) == 0)
        return;
    if (setting.trimmed().isEmpty())
        setting = JoinPath(programDir, QLatin1String(name));
    if (FolderError(setting) != 0)
        MakeFolderOneLevel(setting);
}

namespace {
const char kCacheTagSignature[] = "Signature: 8a477f597d28d172789f06886806bc55";

bool folderIsEmpty(const QByteArray& folder)
{
    DIR* d = ::opendir(folder.constData());
    if (!d)
        return false;
    bool empty = true;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}
} // namespace

bool IsCacheRoot(const QString& folder)
{
    bool ok = true;
    const QByteArray tag = NativeName(JoinPath(WithoutTrailingSlash(folder), QLatin1String(kCacheTagName)), &ok);
    if (!ok || folder.isEmpty())
        return false;
    const int fd = ::open(tag.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[sizeof kCacheTagSignature - 1];
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::read(fd, head, sizeof head) : -1;
    ::close(fd);
    return n == ssize_t(sizeof head) && std::memcmp(head, kCacheTagSignature, sizeof head) == 0;
}

bool MarkCacheRoot(const QString& folder)
{
    const QByteArray text = QByteArray(kCacheTagSignature)
        + "\n# This file is a cache directory tag created by nubo.\n"
          "# For information about cache directory tags, see https://bford.info/cachedir/\n";
    return WriteFileAtomically(JoinPath(WithoutTrailingSlash(folder), QLatin1String(kCacheTagName)), text);
}

void EnsureCacheFolder(const QString& programDir, PicEnvSettings& env)
{
    const QString def = JoinPath(programDir, QStringLiteral("cache"));
    if (env.CacheDir.trimmed().isEmpty())
        env.CacheDir = def;
    const QString dir = WithoutTrailingSlash(env.CacheDir);
    if (IsCacheRoot(dir))
        return;
    if (FolderError(dir) != 0) {
        // A folder nubo makes is its own: marked at once.
        if (MakeFolderOneLevel(dir))
            (void)MarkCacheRoot(dir);
        return;
    }
    // An existing folder becomes the cache only when nothing of the user's can be in it: when it
    // is empty, or the folder beside the program that earlier versions made without a mark.
    if (dir == WithoutTrailingSlash(def) || folderIsEmpty(NativeName(dir)))
        (void)MarkCacheRoot(dir);
}

void EnsureWorkFolder(const QString& programDir, PicEnvSettings& env)
{
    ensureFolder(programDir, env.WorkDir, "temp");
}

QString MissingImagingMessage()
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("画像ライブラリ (Qt の画像プラグインと GraphicsMagick) がセットアップされていません。") + crlf
        + QStringLiteral("インストールの説明 (README.md) を読んで、基本ライブラリを正しくセットアップしてください。") + crlf
        + QStringLiteral("基本ライブラリは Debian のパッケージ libqt6gui6 と libgraphicsmagick++-q16-12 にあります (両方とも必要です)。") + crlf
        + QStringLiteral("Qt 6 が既にセットアップされている場合は、libgraphicsmagick++-q16-12 だけをインストールしてください。") + crlf
        + QStringLiteral("推奨するセットアップ:") + crlf
        + QStringLiteral("    sudo apt-get install libqt6gui6 qt6-image-formats-plugins libgraphicsmagick++-q16-12 ghostscript");
}

bool IsProtectedFolder(const QString& path, const QString& programDir)
{
    bool ok = true;
    const QByteArray native = NativeName(path, &ok);
    if (!ok)
        return true; // a path that cannot be carried exactly is never acted on
    const QByteArray canon = native.isEmpty() ? QByteArray() : ResolvedFolder(native);
    struct stat st;
    if (canon.isEmpty() || ::stat(canon.constData(), &st) != 0)
        return false;
    if (canon == "/")
        return true;
    // Emptying a folder empties every folder inside it: one that holds the home or the program
    // folder is as protected as they are.
    auto holds = [&canon](const QString& inner) {
        const QByteArray c = ResolvedFolder(NativeName(inner));
        return !c.isEmpty() && (c == canon || c.startsWith(canon + '/'));
    };
    if (holds(QDir::homePath()) || (!programDir.isEmpty() && holds(programDir)))
        return true;
    return MountTable::Current().IsMountPoint(canon);
}

// Mounted file systems inside (bind mounts of the same one too) are left alone: they are
// checked before anything is deleted, not found by their device number afterwards.
static bool removeBelow(const QByteArray& dir, dev_t device, const MountTable& mounts)
{
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return false;
    bool ok = true;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const QByteArray child = dir + '/' + e->d_name;
        struct stat st;
        if (::lstat(child.constData(), &st) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device || mounts.IsMountPoint(child)) {
                ok = false;
                continue;
            }
            ok = removeBelow(child, device, mounts) && ok;
            if (::rmdir(child.constData()) != 0)
                ok = false;
        } else if (::unlink(child.constData()) != 0) {
            ok = false;
        }
    }
    ::closedir(d);
    return ok;
}

bool RemoveTreeContents(const QString& folder)
{
    bool carried = true;
    const QByteArray p = NativeName(WithoutTrailingSlash(folder), &carried);
    struct stat st;
    if (!carried || p.isEmpty() || ::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return removeBelow(p, st.st_dev, MountTable::Current());
}

bool ClearCache(AppContext& app, int mode)
{
    Q_UNUSED(mode);
    BusyCursor busy;
    return ClearCacheFolder(app, app.settings.env.CacheDir);
}

bool ClearCacheFolder(AppContext& app, const QString& folder)
{
    // Only a folder nubo made and marked as its cache is ever emptied: a setting cut short or
    // pointing elsewhere must not empty a user's folder.
    if (folder.isEmpty() || IsProtectedFolder(folder, app.core.ProgramDir))
        return false;
    // The folder beside the program is nubo's own even when an earlier version left it unmarked.
    if (!IsCacheRoot(folder)
        && !(WithoutTrailingSlash(folder) == JoinPath(app.core.ProgramDir, QStringLiteral("cache"))
            && MarkCacheRoot(folder)))
        return false;
    // Emptying in place keeps the folder, so the result is the same as deleting and making it again.
    const bool ok = RemoveTreeContents(folder);
    return MarkCacheRoot(folder) && ok;
}

void CacheSizeCheck(AppContext& app, int mode)
{
    const PicEnvSettings& env = app.settings.env;
    if (mode == 0 && (env.CacheSize <= 0 || !env.cacheChk))
        return;
    const QString crlf = QStringLiteral("\r\n");
    const QString slow = QStringLiteral("大きさによっては少々時間がかかります。");
    Answer a;
    if (mode == 2) {
        a = app.prompter.Ask(QStringLiteral("クリアする前に、現在のｷｬｼｭﾌｧｲﾙの大きさをチェックしますか？") + crlf + slow,
                             Buttons::YesNoCancel, Icon::Exclamation, QString());
        if (a == Answer::Cancel) {
            app.ops.CancelMark = true;
            return;
        }
    } else {
        QString text = QStringLiteral("現在のｷｬｼｭﾌｧｲﾙの大きさをチェックしますか？") + crlf + slow;
        if (mode == 0)
            text += crlf + QStringLiteral("（このメッセージは環境設定で出ださないようにできます。）");
        a = app.prompter.Ask(text, Buttons::YesNo, Icon::Exclamation, QString());
    }
    if (a != Answer::Yes)
        return;
    std::int64_t size = 0;
    {
        BusyCursor busy;
        size = FolderSize(env.CacheDir) / 1000;
    }
    if (env.CacheSize < size) {
        const Answer clear = app.prompter.Ask(QStringLiteral("ｷｬｼｭﾌｧｲﾙがいっぱいです。クリアーしますか？") + crlf
                                                  + QStringLiteral("現在のｷｬｼｭﾌｧｲﾙの大きさ=") + QString::number(size)
                                                  + QStringLiteral("KB"),
                                              Buttons::OkCancel, Icon::Exclamation, QString());
        if (clear == Answer::Ok)
            ClearCache(app, 0);
    }
}

void TraceMessage(AppContext& app, const QString& text)
{
    if (app.core.Trace)
        app.prompter.Message(text);
}

} // namespace nubo
