#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

class AppContext;
class IniStore;
struct TypeTables;

// What the environment dialog shows and the user typed.
struct EnvForm {
    QString iniDir, copyDir, cacheDir, cacheSize, workDir, albumDir, browser;
    bool iniDirChk = false, iniDirChk2 = false, cacheChk = false;
    QStringList history; // the destination list, in list order
};

// The boxes of the form, for the focus after a refusal.
enum class EnvBox { None, IniDir, CopyDir, CacheDir, WorkDir, AlbumDir };

// The form filled from the settings in memory (one trailing "/" removed from the folders,
// which stays removed in memory) and the destination history of the settings file.
EnvForm OpenEnvForm(AppContext& app);

// A folder as typed: kept as it is when it names a folder that way ("pics " is not "pics"),
// else trimmed.
QString TypedFolder(const QString& text);

// OK of the environment dialog: checks the folders, asks about a changed cache or work folder,
// stores everything in memory and in the settings file, makes the folders and clears the old
// work folder. Returns the box to focus when it stopped (nothing stored), else None.
// *written is false when the settings file could not be written (reported to the user).
EnvBox ApplyEnvForm(AppContext& app, EnvForm& form, bool* written = nullptr);

// ﾃﾞｨﾚｸﾄﾘ作成: makes the folder typed beside the button (one level) and says how it went.
void MakeFolderCommand(AppContext& app, const QString& text);

// The extension associations: one row per type of the type table, its extension and the
// further extensions stored under that extension's key.
struct ExtensionRow {
    QString extension, aliases;
};
QList<ExtensionRow> ReadExtensionRows(const IniStore& ini, const TypeTables& types);
// Stores the rows and rebuilds the alias table from them; false when the file was not written.
bool WriteExtensionRows(IniStore& ini, TypeTables& types, const QList<ExtensionRow>& rows);
// Rebuilds the alias table from the settings file (at start-up).
void LoadExtensionAliases(const IniStore& ini, TypeTables& types);

} // namespace nubo
