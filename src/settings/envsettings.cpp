/*
 * Backs the environment settings dialog and the extension-alias settings. OpenEnvForm copies the
 * settings in memory into an EnvForm. ApplyEnvForm checks every typed folder, asks about cache and
 * work folder changes, then stores the result in memory and writes it to the settings file in one
 * batch. Each early return hands back the box to focus and stores nothing. The extension rows are
 * stored in the "PicEnv" section keyed by extension, and every write or load also rebuilds the
 * TypeTables alias table from them.
 */
#include "settings/envsettings.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/settingkeys.h"
#include "core/startup.h"
#include "fileops/fileengine.h"
#include "fileops/folderwalker.h"

#include <cerrno>
#include <limits>
#include <sys/stat.h>

namespace nubo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool sameFolder(const QString& a, const QString& b)
{
    // Case-insensitive and ignoring a trailing slash: "/a/b/" and "/A/b" count as the same folder.
    return WithoutTrailingSlash(a).compare(WithoutTrailingSlash(b), Qt::CaseInsensitive) == 0;
}

// The folder warning of the cache and work folders: Yes goes on, No empties the box.
Answer warnFolder(AppContext& app, QString& text, const char* own, const QString& firstLine)
{
    const QString t = TypedFolder(text);
    // An empty box or the program's own folder (ProgramDir plus own) needs no warning.
    if (t.isEmpty() || sameFolder(t, JoinPath(app.core.ProgramDir, QLatin1String(own))))
        return Answer::Yes;
    const Answer a = app.prompter.Ask(firstLine + kCrLf
            + QStringLiteral("ことがあります。変更するときは注意してください。") + kCrLf
            + QStringLiteral("なるべく変更しないことをお勧めします。") + kCrLf + QStringLiteral("変更しますか？"),
        Buttons::YesNoCancel, Icon::Exclamation, QString());
    // After No the box is empty, so ApplyEnvForm later falls back to the program's own cache or
    // temp folder.
    if (a == Answer::No)
        text.clear();
    return a;
}

// Mode 0 of the cache clearing, for the work folder: the tree goes to the trash (asking first
// when it holds files) and the empty folder is made again. A protected folder is never touched.
void clearWorkFolder(AppContext& app, const QString& folder)
{
    const QString f = WithoutTrailingSlash(folder);
    // An empty path, a folder that FolderError rejects, or a protected folder is left alone.
    if (f.isEmpty() || FolderError(f) != 0 || IsProtectedFolder(f, app.core.ProgramDir))
        return;
    int state = 0;
    // The folder is made again only when the delete succeeded and left state other than 1.
    if (DeleteFolderTree(app, f, state) == ErrNone && state != 1)
        (void)MakeFolderOneLevel(f);
}

} // namespace

QString TypedFolder(const QString& text)
{
    // Empty or already trimmed text drops straight to the trimmed return, which gives the same
    // string.
    if (!text.isEmpty() && text != text.trimmed() && FolderError(text) == 0)
        return text;
    return text.trimmed();
}

EnvForm OpenEnvForm(AppContext& app)
{
    PicEnvSettings& e = app.settings.env;
    // The settings in memory lose their trailing slash here, before the form is filled, so the
    // form and memory agree.
    for (QString* s : { &e.iniDir, &e.CopyDir, &e.CacheDir, &e.WorkDir, &e.AlbumDir })
        *s = WithoutTrailingSlash(*s);
    EnvForm f;
    f.iniDir = e.iniDir;
    f.copyDir = e.CopyDir;
    f.cacheDir = e.CacheDir;
    f.cacheSize = QString::number(e.CacheSize);
    f.workDir = e.WorkDir;
    f.albumDir = e.AlbumDir;
    f.browser = app.settings.htm.BrowserName;
    f.iniDirChk = e.iniDirChk;
    f.iniDirChk2 = e.iniDirChk2;
    f.cacheChk = e.cacheChk;
    f.history = ReadDestinationHistory(app.ini);
    return f;
}

EnvBox ApplyEnvForm(AppContext& app, EnvForm& form, bool* written)
{
    // Set up front: every early refusal returns with it still true, and only a failed settings
    // write makes it false.
    if (written)
        *written = true;
    const QString missing = QStringLiteral("指定のﾃﾞｨﾚｸﾄﾘはありません");
    const std::pair<QString*, EnvBox> folders[]
        = { { &form.iniDir, EnvBox::IniDir }, { &form.cacheDir, EnvBox::CacheDir }, { &form.workDir, EnvBox::WorkDir },
              { &form.albumDir, EnvBox::AlbumDir }, { &form.copyDir, EnvBox::CopyDir } };
    // The check order is ini, cache, work, album, copy; the first typed folder that FolderError
    // rejects stops everything. Empty boxes pass.
    for (const auto& [text, box] : folders) {
        const QString t = TypedFolder(*text);
        if (!t.isEmpty() && FolderError(t) != 0) {
            app.prompter.Message(missing);
            return box;
        }
    }
    // The cache warning comes before the work warning; Cancel on either stops before anything is
    // stored.
    if (warnFolder(app, form.cacheDir, "cache", QStringLiteral("ｷｬｼｭﾃﾞｨﾚｸﾄﾘは画像ﾃﾞｰﾀ専用でﾃﾞｨﾚｸﾄﾘの全ﾌｧｲﾙがｸﾘｱされる"))
        == Answer::Cancel)
        return EnvBox::CacheDir;
    if (warnFolder(app, form.workDir, "temp", QStringLiteral("作業用ﾃﾞｨﾚｸﾄﾘは画像ﾃﾞｰﾀ専用でﾃﾞｨﾚｸﾄﾘの全ﾌｧｲﾙがｸﾘｱされる"))
        == Answer::Cancel)
        return EnvBox::WorkDir;

    PicEnvSettings& e = app.settings.env;
    // The leading number is clamped to 0..INT32_MAX so the cast to int below cannot overflow; a
    // negative value becomes 0.
    const qint64 size
        = qBound(qint64(0), qint64(LeadingNumber(form.cacheSize)), qint64(std::numeric_limits<qint32>::max()));
    const QString ownCache = JoinPath(app.core.ProgramDir, QStringLiteral("cache"));
    const QString newCache = TypedFolder(form.cacheDir).isEmpty() ? ownCache : TypedFolder(form.cacheDir);
    // With a size of 0 the cache folder never changes, whatever was typed; an empty box means the
    // program's own cache folder.
    const bool cacheChanges = size > 0 && !sameFolder(newCache, e.CacheDir);
    // The old cache's pictures are offered for clearing before the folder changes.
    if (cacheChanges && IsCacheRoot(WithoutTrailingSlash(e.CacheDir))) {
        const Answer a = app.prompter.Ask(
            QStringLiteral("変更前のｷｬｼｭﾌｧｲﾙを削除しますか？"), Buttons::YesNoCancel, Icon::Exclamation, QString());
        if (a == Answer::Cancel)
            return EnvBox::CacheDir;
        if (a == Answer::Yes)
            (void)ClearCacheFolder(app, WithoutTrailingSlash(e.CacheDir));
    }

    // From here on nothing returns early: every value is stored.
    BusyCursor busy;
    e.iniDir = TypedFolder(form.iniDir);
    const QString copy = TypedFolder(form.copyDir);
    // When the destination changes and the new one is not already in the history, the previous
    // destination, if any, is appended to it.
    if (copy.compare(e.CopyDir, Qt::CaseInsensitive) != 0) {
        const bool listed = std::any_of(form.history.begin(), form.history.end(),
            [&](const QString& h) { return h.compare(copy, Qt::CaseInsensitive) == 0; });
        if (!listed && !e.CopyDir.trimmed().isEmpty())
            form.history << e.CopyDir;
        e.CopyDir = copy;
    }
    e.CacheSize = int(size);
    e.AlbumDir = TypedFolder(form.albumDir);
    if (cacheChanges)
        e.CacheDir = TypedFolder(form.cacheDir);
    // An empty box, or a form whose cache change was skipped because the size was 0, still ends up
    // with the program's cache folder.
    if (e.CacheDir.isEmpty())
        e.CacheDir = ownCache;
    EnsureCacheFolder(app.core.ProgramDir, e);

    const QString work = TypedFolder(form.workDir);
    // An empty box counts as a change unless the old work folder was empty too, so the old folder
    // is cleared before the default temp folder takes over.
    if (!sameFolder(work, e.WorkDir)) {
        clearWorkFolder(app, e.WorkDir);
        e.WorkDir = work;
    }
    if (e.WorkDir.isEmpty())
        e.WorkDir = JoinPath(app.core.ProgramDir, QStringLiteral("temp"));
    EnsureWorkFolder(app.core.ProgramDir, e);

    app.settings.htm.BrowserName = form.browser.trimmed();
    e.iniDirChk = form.iniDirChk;
    e.iniDirChk2 = form.iniDirChk2;
    e.cacheChk = form.cacheChk;

    IniStore& ini = app.ini;
    ini.BeginBatch();
    // ok gathers the results with &=, so every write is still attempted after one fails.
    bool ok = true;
    ok &= ini.WriteText(keys::iniDir, e.iniDir);
    ok &= ini.WriteText(keys::CopyDir, e.CopyDir);
    ok &= ini.WriteText(keys::CacheDir, e.CacheDir);
    ok &= ini.WriteText(keys::WorkDir, e.WorkDir);
    ok &= ini.WriteText(keys::AlbumDir, e.AlbumDir);
    ok &= ini.WriteOn(keys::iniDirChk, e.iniDirChk);
    ok &= ini.WriteOn(keys::iniDirChk2, e.iniDirChk2);
    ok &= ini.Write(keys::CacheSize, e.CacheSize);
    ok &= ini.WriteOn(keys::cacheChk, e.cacheChk);
    ok &= ini.WriteText(keys::BrowserName, app.settings.htm.BrowserName);
    // The history is cut to kDestinationHistoryMax from the front, so an old destination appended
    // at the end may be dropped.
    const qsizetype kept = std::min<qsizetype>(form.history.size(), kDestinationHistoryMax);
    ok &= ini.Write(keys::DirListCnt, kept);
    for (qsizetype j = 0; j < kept; ++j)
        ok &= ini.WriteIniString(keys::DirName.Section(), keys::DirName.Numbered(int(j)), form.history[j]);
    ok &= ini.EndBatch();
    // Memory already holds the new values; only the file failed, and this is reported while None
    // is still returned.
    if (!ok) {
        app.prompter.Message(QStringLiteral("設定ファイルに書き込めません。") + kCrLf + DisplayName(ini.path()),
            QString(), Icon::Exclamation);
        if (written)
            *written = false;
    }
    return EnvBox::None;
}

void MakeFolderCommand(AppContext& app, const QString& text)
{
    QString folder = TypedFolder(text);
    // An empty box or the root itself does nothing.
    if (folder.isEmpty() || folder == QLatin1String("/"))
        return;
    folder = WithoutTrailingSlash(folder);
    bool carried = true;
    const QByteArray native = NativeName(folder, &carried);
    if (!carried) {
        // A name that cannot be converted is reported with ErrPathFileAccess and the folder as
        // typed.
        app.prompter.Message(QStringLiteral("Err=") + QString::number(ErrPathFileAccess) + QLatin1Char(' ') + folder);
        return;
    }
    // Only one level is made: a missing parent fails with ENOENT and is reported below as an error
    // code.
    if (::mkdir(native.constData(), 0777) == 0) {
        app.prompter.Message(DisplayName(folder) + QStringLiteral(" ディレクトリを作成しました."));
        return;
    }
    const int err = errno;
    if (err == EEXIST) {
        app.prompter.Message(
            QStringLiteral("既に ") + DisplayName(folder) + QStringLiteral(" ディレクトリは存在します."));
        return;
    }
    app.prompter.Message(
        QStringLiteral("Err=") + QString::number(ErrorFromErrno(err)) + QLatin1Char(' ') + DisplayName(folder));
}

QList<ExtensionRow> ReadExtensionRows(const IniStore& ini, const TypeTables& types)
{
    QList<ExtensionRow> rows;
    for (const FileTypeRow& r : types.FileTypeTable)
        rows.append({ r.extension, ini.ReadIniString(QStringLiteral("PicEnv"), r.extension, QString()) });
    return rows;
}

static void setAliases(TypeTables& types, const QList<ExtensionRow>& rows)
{
    QList<QPair<int, QString>> lists;
    for (qsizetype i = 0; i < rows.size(); ++i)
        lists.append({ int(i) + 1, rows[i].aliases });
    types.SetAliases(lists);
}

bool WriteExtensionRows(IniStore& ini, TypeTables& types, const QList<ExtensionRow>& rows)
{
    ini.BeginBatch();
    bool ok = true;
    for (const ExtensionRow& r : rows)
        ok &= ini.WriteIniString(QStringLiteral("PicEnv"), r.extension, r.aliases);
    ok &= ini.EndBatch();
    // The table is rebuilt even when the file write failed, so memory follows the rows.
    setAliases(types, rows);
    return ok;
}

void LoadExtensionAliases(const IniStore& ini, TypeTables& types)
{
    setAliases(types, ReadExtensionRows(ini, types));
}

} // namespace nubo
