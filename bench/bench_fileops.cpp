// The file commands on many small files, as one process, for side-by-side runs against the
// system's own tools:
//   bench_fileops make DIR N         makes N small files in DIR
//   bench_fileops trash DIR          deletes every file of DIR to the trash (as 全て削除)
//   bench_fileops copy DIR DEST      copies every file of DIR into DEST
// Compare "trash" with `gio trash DIR/*` and "copy" with `cp DIR/* DEST`.
#include "browser/filelist.h"
#include "core/appcontext.h"
#include "core/filenames.h"
#include "core/prompter.h"
#include "core/startup.h"
#include "fileops/fileengine.h"
#include "fileops/thumbnails.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace nubo;

namespace {
// Answers Yes to every question, as a user choosing 全て削除 / 全て上書き once.
class YesPrompter : public Prompter {
public:
    Answer Ask(const QString&, Buttons, Icon, const QString&) override { return Answer::Yes; }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest&) override { return {}; }
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest&) override { return {}; }
    std::optional<QString> PickFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> PickColor(const QColor&) override { return {}; }
    std::optional<QFont> PickFont(const QFont&) override { return {}; }
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() >= 4 && args[1] == "make") {
        const QByteArray dir = NativeName(args[2]);
        QDir().mkpath(args[2]);
        const int n = args[3].toInt();
        for (int i = 0; i < n; ++i) {
            const QByteArray p = dir + "/file" + QByteArray::number(i).rightJustified(6, '0') + ".jpg";
            const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, p.constData(), size_t(p.size())) < 0)
                return 1;
            ::close(fd);
        }
        return 0;
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_fileops make DIR N | trash DIR | copy DIR DEST\n");
        return 2;
    }
    const QString home = QDir::tempPath() + "/nubo-bench-home";
    QDir().mkpath(home);
    YesPrompter prompter;
    AppContext app(prompter, MakeCoreState(home, QString()));
    app.settings.env.CacheDir = home + "/cache";
    EnsureCacheFolder(home, app.settings.env);
    FileRows rows;
    rows.listFolder = args[2];
    rows.names = ReadFolderNames(args[2], 0);
    rows.selected = QList<bool>(rows.names.size(), true);
    if (args[1] == "trash")
        return ImageFileDelete(app, rows) ? 0 : 1;
    if (args[1] == "copy" && args.size() >= 4) {
        app.settings.env.CopyDir = args[3];
        CopySelectedFiles(app, rows);
        return 0;
    }
    return 2;
}
