/*
 * Reads and sets the desktop wallpaper by running each desktop's own command-line tools, and
 * carries out the wallpaper dialog's change and cancel steps. MakeDesktopWallpaper picks one
 * DesktopWallpaper adapter from the desktop names; each adapter reads the current picture through
 * its tool or settings file and sets a new one through a CommandRunner. WallpaperSession records
 * the opening wallpaper when it is built. Update sets a new picture, first making a BMP copy with
 * the "WAL" extension for formats the desktop does not show itself. Cancel puts the opening
 * wallpaper back and deletes that copy if the session created it.
 */
#include "catalog/wallpaper.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/filenames.h"
#include "core/prompter.h"
#include "core/textfile.h"
#include "fileops/safecopy.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/picturecodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcWallpaper, "nubo.wallpaper", QtInfoMsg)

namespace nubo {

namespace {

class SystemRunner : public CommandRunner {
public:
    int Run(const QString& program, const QStringList& args, QByteArray* out) override
    {
        // Programs are looked up on PATH, and a missing one returns -1 at once, just as a failed
        // start does.
        const QString exe = QStandardPaths::findExecutable(program);
        if (exe.isEmpty()) {
            qCInfo(lcWallpaper) << "not found:" << program;
            return -1;
        }
        QProcess p;
        p.setProgram(exe);
        p.setArguments(args);
        // Standard input is the null device, so a tool that reads input ends instead of waiting.
        // The tool gets 5 seconds to start and 15 to finish; otherwise it is killed and -1
        // returned.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start();
        if (!p.waitForStarted(5000) || !p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(1000);
            return -1;
        }
        // Output is collected once the process has ended, but a crash still returns -1.
        if (out)
            *out = p.readAllStandardOutput();
        if (p.exitStatus() != QProcess::NormalExit)
            return -1;
        return p.exitCode();
    }
};

// A GVariant string as gsettings prints it: 'text' with backslash escapes.
QString unquoteVariant(QByteArray raw)
{
    QString s = QString::fromUtf8(raw).trimmed();
    // Only a string wrapped in matching quotes is unescaped, and each backslash takes the next
    // character literally, so 'it\'s' gives it's. A lone trailing backslash is kept, and unquoted
    // text is returned trimmed.
    if (s.size() >= 2 && (s.front() == QLatin1Char('\'') || s.front() == QLatin1Char('"')) && s.back() == s.front()) {
        const QString inner = s.mid(1, s.size() - 2);
        QString out;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size())
                ++i;
            out += inner[i];
        }
        return out;
    }
    return s;
}

QString fromUriOrPath(const QString& v)
{
    // file: URIs become local paths with their percent-escapes decoded; anything else is taken as
    // a path already.
    if (v.startsWith(QLatin1String("file:")))
        return QUrl(v).toLocalFile();
    return v;
}

QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

class GSettingsWallpaper : public DesktopWallpaper {
public:
    GSettingsWallpaper(CommandRunner& r, QString name, QString schema, QString key, bool uri)
        : r_(r), name_(std::move(name)), schema_(std::move(schema)), key_(std::move(key)), uri_(uri)
    {
    }
    QString Name() const override { return name_; }
    std::optional<QString> Current() override
    {
        QByteArray out;
        if (r_.Run(QStringLiteral("gsettings"), { QStringLiteral("get"), schema_, key_ }, &out) != 0)
            return std::nullopt;
        return fromUriOrPath(unquoteVariant(out));
    }
    bool Set(const QString& path) override
    {
        // Keys holding a URI get the encoded file URI of the absolute path; the others get the
        // plain absolute path.
        const QString value = uri_ ? QString::fromLatin1(QUrl::fromLocalFile(absolute(path)).toEncoded()) : absolute(path);
        if (r_.Run(QStringLiteral("gsettings"), { QStringLiteral("set"), schema_, key_, value }) != 0)
            return false;
        // The result of this second key is ignored, so Set succeeds on the main key alone.
        if (name_ == QLatin1String("GNOME")) // the dark style's picture, where the desktop has one
            (void)r_.Run(QStringLiteral("gsettings"), { QStringLiteral("set"), schema_, key_ + QStringLiteral("-dark"), value });
        return true;
    }

private:
    CommandRunner& r_;
    QString name_, schema_, key_;
    bool uri_;
};

class XfceWallpaper : public DesktopWallpaper {
public:
    explicit XfceWallpaper(CommandRunner& r) : r_(r) {}
    QString Name() const override { return QStringLiteral("XFCE"); }
    std::optional<QString> Current() override
    {
        // The first last-image property listed is read; when the channel lists none, the result is
        // nullopt.
        const QStringList props = properties();
        if (props.isEmpty())
            return std::nullopt;
        QByteArray out;
        if (r_.Run(kTool, { QStringLiteral("-c"), kChannel, QStringLiteral("-p"), props.first() }, &out) != 0)
            return std::nullopt;
        return QString::fromUtf8(out).trimmed();
    }
    bool Set(const QString& path) override
    {
        const QStringList props = properties();
        // When no property exists yet, one is created (-n) as a string for the first monitor and
        // workspace.
        if (props.isEmpty())
            return r_.Run(kTool, { QStringLiteral("-c"), kChannel, QStringLiteral("-p"),
                                     QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"), QStringLiteral("-n"),
                                     QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"), absolute(path) })
                == 0;
        bool ok = true;
        for (const QString& p : props)
            ok = r_.Run(kTool, { QStringLiteral("-c"), kChannel, QStringLiteral("-p"), p, QStringLiteral("-s"), absolute(path) }) == 0
                && ok;
        return ok;
    }

private:
    QStringList properties()
    {
        QByteArray out;
        if (r_.Run(kTool, { QStringLiteral("-c"), kChannel, QStringLiteral("-l") }, &out) != 0)
            return {};
        QStringList props;
        for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n')))
            if (line.trimmed().endsWith(QLatin1String("/last-image")))
                props << line.trimmed();
        return props;
    }
    const QString kTool = QStringLiteral("xfconf-query");
    const QString kChannel = QStringLiteral("xfce4-desktop");
    CommandRunner& r_;
};

// The value of a key in an INI-like file of the desktop (the last one found).
std::optional<QString> configValue(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QString> found;
    const QString prefix = key + QLatin1Char('=');
    while (!f.atEnd()) {
        // Lines match by prefix regardless of section, and a later match overrides an earlier one.
        // Each line is read at most 64 KiB at a time.
        const QString line = QString::fromUtf8(f.readLine(64 * 1024)).trimmed();
        if (line.startsWith(prefix))
            found = fromUriOrPath(line.mid(prefix.size()).trimmed());
    }
    return found;
}

class KdeWallpaper : public DesktopWallpaper {
public:
    KdeWallpaper(CommandRunner& r, QString home) : r_(r), home_(std::move(home)) {}
    QString Name() const override { return QStringLiteral("KDE"); }
    std::optional<QString> Current() override
    {
        return configValue(home_ + QStringLiteral("/.config/plasma-org.kde.plasma.desktop-appletsrc"), QStringLiteral("Image"));
    }
    bool Set(const QString& path) override
    {
        return r_.Run(QStringLiteral("plasma-apply-wallpaperimage"), { absolute(path) }) == 0;
    }
    // This desktop also shows TIFF pictures itself, so they need no copy.
    bool Reads(int code) const override { return DesktopWallpaper::Reads(code) || code == fmt::kTiff; }

private:
    CommandRunner& r_;
    QString home_;
};

class LxqtWallpaper : public DesktopWallpaper {
public:
    LxqtWallpaper(CommandRunner& r, QString home) : r_(r), home_(std::move(home)) {}
    QString Name() const override { return QStringLiteral("LXQt"); }
    std::optional<QString> Current() override
    {
        return configValue(home_ + QStringLiteral("/.config/pcmanfm-qt/lxqt/settings.conf"), QStringLiteral("Wallpaper"));
    }
    bool Set(const QString& path) override
    {
        return r_.Run(QStringLiteral("pcmanfm-qt"), { QStringLiteral("--set-wallpaper"), absolute(path) }) == 0;
    }

private:
    CommandRunner& r_;
    QString home_;
};

class FehWallpaper : public DesktopWallpaper {
public:
    FehWallpaper(CommandRunner& r, QString home) : r_(r), home_(std::move(home)) {}
    QString Name() const override { return QStringLiteral("feh"); }
    std::optional<QString> Current() override
    {
        // feh records its last call in ~/.fehbg: the picture is the last quoted argument.
        QFile f(home_ + QStringLiteral("/.fehbg"));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QString text = QString::fromUtf8(f.read(64 * 1024));
        const qsizetype end = text.lastIndexOf(QLatin1Char('\''));
        // Takes the text between the last two single quotes; e.g. "feh --bg-fill '/p/a.jpg'" gives
        // /p/a.jpg. With fewer than two quotes the result is nullopt.
        const qsizetype begin = end > 0 ? text.lastIndexOf(QLatin1Char('\''), end - 1) : -1;
        if (begin < 0)
            return std::nullopt;
        return text.mid(begin + 1, end - begin - 1);
    }
    bool Set(const QString& path) override
    {
        return r_.Run(QStringLiteral("feh"), { QStringLiteral("--bg-fill"), absolute(path) }) == 0;
    }

private:
    CommandRunner& r_;
    QString home_;
};

} // namespace

CommandRunner& CommandRunner::System()
{
    // One SystemRunner, created on first use, is shared by every caller.
    static SystemRunner runner;
    return runner;
}

bool DesktopWallpaper::Reads(int code) const
{
    // Pictures in any other format are copied to a BMP by the session before they are set.
    return code == fmt::kBmp || code == fmt::kJpeg || code == fmt::kPng || code == fmt::kGif;
}

std::unique_ptr<DesktopWallpaper> MakeDesktopWallpaper(
    const QString& currentDesktop, CommandRunner& runner, const QString& homeDir)
{
    // The variable can hold several names separated by colons, and the first one recognised
    // decides, ignoring case; e.g. "ubuntu:GNOME" gives the GNOME adapter. When no name is
    // recognised, the result is the feh adapter.
    for (const QString& part : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString d = part.trimmed().toLower();
        if (d == QLatin1String("cinnamon") || d == QLatin1String("x-cinnamon"))
            return std::make_unique<GSettingsWallpaper>(runner, QStringLiteral("Cinnamon"),
                QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), true);
        if (d == QLatin1String("mate"))
            return std::make_unique<GSettingsWallpaper>(runner, QStringLiteral("MATE"),
                QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), false);
        if (d == QLatin1String("gnome") || d == QLatin1String("unity") || d == QLatin1String("budgie"))
            return std::make_unique<GSettingsWallpaper>(runner, QStringLiteral("GNOME"),
                QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"), true);
        if (d == QLatin1String("xfce"))
            return std::make_unique<XfceWallpaper>(runner);
        if (d == QLatin1String("kde"))
            return std::make_unique<KdeWallpaper>(runner, homeDir);
        if (d == QLatin1String("lxqt"))
            return std::make_unique<LxqtWallpaper>(runner, homeDir);
    }
    return std::make_unique<FehWallpaper>(runner, homeDir);
}

std::unique_ptr<DesktopWallpaper> SessionWallpaper()
{
    return MakeDesktopWallpaper(
        qEnvironmentVariable("XDG_CURRENT_DESKTOP"), CommandRunner::System(), QDir::homePath());
}

QString WalPathOf(const QString& picturePath)
{
    // Only the file name's own extension is replaced: a dot in a folder name never moves the
    // copy into another folder.
    qsizetype start = picturePath.lastIndexOf(QLatin1Char('/')) + 1;
    // Only the file name is searched, and the first dot after any leading dots is used. For
    // example, "/a/my.pics/b.c.png" gives "/a/my.pics/b.WAL", and "/h/.bashrc" gives
    // "/h/.bashrc.WAL".
    while (start < picturePath.size() && picturePath[start] == QLatin1Char('.'))
        ++start; // a hidden file's leading dot is not an extension
    const qsizetype dot = picturePath.indexOf(QLatin1Char('.'), start);
    if (dot > 0)
        return picturePath.left(dot + 1) + QStringLiteral("WAL");
    return picturePath + QStringLiteral(".WAL");
}

QSize CoverScreenSize(QSize picture, QSize screen)
{
    const double w = picture.width(), h = picture.height();
    const double sw = screen.width(), sh = screen.height();
    if (w <= 0 || h <= 0)
        return picture;
    // tall is the height once the width is scaled to the screen. If that exceeds the screen, the
    // width fits and the height overhangs; otherwise the height fits. For a 1920x1080 screen,
    // 800x600 gives 1920x1440 and 1000x200 gives 5400x1080. A picture with no area is returned
    // unchanged.
    const double tall = h * sw / w;
    if (tall > sh)
        return QSize(int(std::nearbyint(sw)), int(std::nearbyint(tall)));
    return QSize(int(std::nearbyint(w * sh / h)), int(std::nearbyint(sh)));
}

WallpaperSession::WallpaperSession(AppContext& app, DesktopWallpaper& desktop, QSize screenPixels)
    : app_(app), desktop_(desktop), screen_(screenPixels)
{
    const std::optional<QString> now = desktop_.Current();
    // An unreadable or empty reading leaves openingKnown_ false and shows kNoWallpaper; Cancel
    // cannot restore it then.
    openingKnown_ = now.has_value() && !now->isEmpty();
    opening_ = openingKnown_ ? *now : kNoWallpaper;
}

WallpaperSession::~WallpaperSession() = default;

QString WallpaperSession::InForce()
{
    const std::optional<QString> now = desktop_.Current();
    return now && !now->isEmpty() ? *now : kNoWallpaper;
}

void WallpaperSession::failed()
{
    app_.prompter.Ask(QStringLiteral("壁紙の変更ができません"), Buttons::Ok, Icon::Exclamation, QStringLiteral("Error"));
}

QString WallpaperSession::makeCopy(const QString& path, bool fitScreen, bool* refused)
{
    *refused = true;
    const QString crlf = QStringLiteral("\r\n");
    if (app_.prompter.Ask(QStringLiteral("壁紙用のﾌｧｲﾙﾌｫｰﾏｯﾄでないので、拡張子を\"WAL\"として作成します。") + crlf
                + QStringLiteral("画像が大きいと少し時間がかかります。"),
            Buttons::YesNo, Icon::Exclamation, QStringLiteral("壁紙変更 "))
        != Answer::Yes)
        return QString();
    *refused = false;
    QImage image;
    PictureInfo info;
    {
        // This busy cursor covers only decoding and is gone while the overwrite question is asked.
        BusyCursor busy;
        if (GetFileInfo(path, &info) != 0 || DecodePictureFile(path, info, &image) != 0 || image.isNull())
            return QString();
    }
    const QString wal = WalPathOf(path);
    struct stat st;
    // lstat also finds a link at the copy's name. An existing entry is overwritten only after a
    // Yes and is never recorded in made_.
    const bool existed = ::lstat(NativeName(wal).constData(), &st) == 0;
    if (existed
        && app_.prompter.Ask(QStringLiteral("既にﾌｧｲﾙがあります。上書きしてもよろしいですか？"), Buttons::YesNo,
               Icon::Exclamation, QStringLiteral("壁紙変更 ") + wal)
            != Answer::Yes) {
        *refused = true;
        return QString();
    }
    BusyCursor busy;
    int bits = info.bits;
    if (fitScreen) {
        const QSize to = CoverScreenSize(image.size(), screen_);
        // Scaling may ignore the aspect ratio because CoverScreenSize already kept the
        // proportions. An empty target size fails the copy.
        if (to.isEmpty())
            return QString();
        image = image.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // An indexed picture keeps its bit depth when its palette fits, e.g. 8 bits with 200 colours.
    // Anything else is written at 24 bits from RGB32.
    const bool paletted = (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
                              || image.format() == QImage::Format_MonoLSB)
        && (bits == 1 || bits == 4 || bits == 8) && image.colorCount() <= (1 << bits);
    if (!paletted) {
        bits = 24;
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    QByteArray bytes;
    if (EncodePicture(image, fmt::kBmp, bits, 2, &bytes) != 0)
        return QString();
    // A complete new file under a temporary name, renamed into place.
    if (ReplaceFileContents(wal, bytes) != 0)
        return QString();
    // Only a file that did not exist before is recorded, so Cancel never deletes a file the user
    // already had.
    if (!existed)
        made_.insert(wal);
    return wal;
}

bool WallpaperSession::Update(const QString& text, bool fitScreen)
{
    // Text equal to the opening wallpaper, after trimming, is turned away with a message before
    // anything runs.
    if (text.trimmed() == opening_.trimmed()) {
        app_.prompter.Message(QStringLiteral("現在、既に設定されています"));
        return false;
    }
    const QString path = text.trimmed();
    PictureInfo info;
    QString file = path;
    bool madeNow = false;
    // The desktop shows the formats it reads from the picture itself; others get a copy.
    if (GetFileInfo(path, &info) != 0 || !desktop_.Reads(info.format)) {
        // before tells whether this copy was already made earlier in the session. If this Set
        // fails, a copy from an earlier Update is kept, and only one made by this call is deleted.
        const bool before = made_.contains(WalPathOf(path));
        bool refused = false;
        file = makeCopy(path, fitScreen, &refused);
        if (file.isEmpty()) {
            if (!refused) // the picture could not be read or the copy not written
                failed();
            return false;
        }
        madeNow = !before && made_.contains(file);
    }
    BusyCursor busy;
    if (!desktop_.Set(file)) {
        // When the desktop refuses, a copy made by this very call is deleted and forgotten.
        if (madeNow) {
            (void)RemoveFileForGood(file);
            made_.remove(file);
        }
        failed();
        return false;
    }
    changed_ = true;
    (void)InForce();
    return true;
}

void WallpaperSession::Cancel(const QString& text)
{
    // Nothing is restored or deleted unless an Update succeeded in this session.
    if (!changed_)
        return;
    // An unknown opening wallpaper cannot be restored and is reported as a failure. changed_ then
    // stays set, so Cancel can be tried again.
    if (openingKnown_ && desktop_.Set(opening_))
        changed_ = false;
    else
        failed();
    // The copy for the text now typed is removed, whether or not restoring worked, but only if
    // this session created it.
    const QString wal = WalPathOf(text.trimmed());
    if (made_.contains(wal)) {
        (void)RemoveFileForGood(wal);
        made_.remove(wal);
    }
}

} // namespace nubo
