#pragma once
#include <QByteArray>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace nubo {

class AppContext;

// Runs a desktop tool directly (never through a shell); tests put a stand-in here.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // The exit code, or -1 when the program could not be started; *out gets its standard output.
    virtual int Run(const QString& program, const QStringList& args, QByteArray* out = nullptr) = 0;
    // The runner that starts programs found on PATH.
    static CommandRunner& System();
};

// The desktop's wallpaper: read and set through the desktop in use.
class DesktopWallpaper {
public:
    virtual ~DesktopWallpaper() = default;
    virtual QString Name() const = 0;
    // The wallpaper in force; nullopt when it cannot be read.
    virtual std::optional<QString> Current() = 0;
    // Sets the wallpaper to a file; false when the desktop refused or its tool is missing.
    virtual bool Set(const QString& path) = 0;
    // True when the desktop shows pictures of this format code itself.
    virtual bool Reads(int formatCode) const;
};

// The adapter for a desktop named as XDG_CURRENT_DESKTOP names it (GNOME, Cinnamon, MATE by
// gsettings; XFCE by xfconf-query; KDE by plasma-apply-wallpaperimage; LXQt by pcmanfm-qt;
// feh for any other). configDir is where KDE, LXQt and feh keep their settings.
std::unique_ptr<DesktopWallpaper> MakeDesktopWallpaper(
    const QString& currentDesktop, CommandRunner& runner, const QString& homeDir);
// The adapter for this session's desktop.
std::unique_ptr<DesktopWallpaper> SessionWallpaper();

// The wallpaper copy of a picture: the extension of its file name replaced by "WAL" (a name
// without an extension gets ".WAL").
QString WalPathOf(const QString& picturePath);
// The size that covers the screen keeping the picture's proportions.
QSize CoverScreenSize(QSize picture, QSize screen);

// The wallpaper dialog's work, without the window.
class WallpaperSession {
public:
    WallpaperSession(AppContext& app, DesktopWallpaper& desktop, QSize screenPixels);
    ~WallpaperSession();

    // The wallpaper in force when the session began ("（なし）" when unreadable).
    const QString& Opening() const { return opening_; }
    // Reads the wallpaper in force again.
    QString InForce();
    // "変更(&H)"; true when the wallpaper was set.
    bool Update(const QString& text, bool fitScreen);
    // "ｷｬﾝｾﾙ(&C)": the opening wallpaper back and this session's wallpaper copy of text removed.
    void Cancel(const QString& text);
    bool Changed() const { return changed_; }

private:
    // Writes the copy; empty on failure or refusal.
    QString makeCopy(const QString& path, bool fitScreen);
    void failed();
    AppContext& app_;
    DesktopWallpaper& desktop_;
    QSize screen_;
    QString opening_;
    bool openingKnown_ = false;
    bool changed_ = false;
    QSet<QString> made_; // copies this session created (not ones it replaced)
};

inline const QString kNoWallpaper = QStringLiteral("（なし）");

} // namespace nubo
