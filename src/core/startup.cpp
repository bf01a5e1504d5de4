#include "core/startup.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "core/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cstring>
#include <dirent.h>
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
    if (!executableDir.isEmpty() && ::access(QFile::encodeName(executableDir).constData(), W_OK) == 0)
        return WithoutTrailingSlash(QDir::cleanPath(executableDir));
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = JoinPath(data, QStringLiteral("nubo"));
    QDir().mkpath(dir);
    return dir;
}

QString CommandLineFromArguments(const QStringList& arguments)
{
    if (arguments.size() > 1 && QFileInfo(arguments.first()).isFile())
        return arguments.first();
    return arguments.join(QLatin1Char(' '));
}

CoreState MakeCoreState(const QString& programDir, const QString& commandLine)
{
    CoreState c;
    c.ProgramDir = programDir;
    c.WindowsDir = WithoutTrailingSlash(QDir::homePath());
    c.SettingsFilePath = JoinPath(programDir, QStringLiteral("nubo.ini"));
    c.HelpFilePath = JoinPath(programDir, QStringLiteral("nubo-help.html"));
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

void EnsureCacheFolder(const QString& programDir, PicEnvSettings& env)
{
    ensureFolder(programDir, env.CacheDir, "cache");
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
    const QFileInfo fi(path);
    const QString canon = fi.canonicalFilePath();
    if (canon.isEmpty())
        return false;
    if (canon == QLatin1String("/"))
        return true;
    // Emptying a folder empties every folder inside it: one that holds the home or the program
    // folder is as protected as they are.
    auto holds = [&canon](const QString& inner) {
        const QString c = QFileInfo(inner).canonicalFilePath();
        return !c.isEmpty() && (c == canon || c.startsWith(canon + QLatin1Char('/')));
    };
    if (holds(QDir::homePath()) || (!programDir.isEmpty() && holds(programDir)))
        return true;
    return QStorageInfo(canon).rootPath() == canon;
}

static bool removeBelow(const QByteArray& dir, dev_t device)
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
            if (st.st_dev != device) { // another file system mounted inside: leave it alone
                ok = false;
                continue;
            }
            ok = removeBelow(child, device) && ok;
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
    const QByteArray p = QFile::encodeName(WithoutTrailingSlash(folder));
    struct stat st;
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return removeBelow(p, st.st_dev);
}

bool ClearCache(AppContext& app, int mode)
{
    Q_UNUSED(mode);
    BusyCursor busy;
    return ClearCacheFolder(app, app.settings.env.CacheDir);
}

bool ClearCacheFolder(AppContext& app, const QString& folder)
{
    if (folder.trimmed().isEmpty() || IsProtectedFolder(folder, app.core.ProgramDir))
        return false;
    // Emptying in place keeps the folder, so the result is the same as deleting and making it again.
    const bool ok = !QFileInfo::exists(folder) || RemoveTreeContents(folder);
    MakeFolderOneLevel(folder);
    return ok;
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
