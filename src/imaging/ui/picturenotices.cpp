/*
 * Puts loaded pictures into a surface and shows the GIF and PSD notices that loading reports.
 * NoticeSwitches holds one flag per notice, index 0 for GIF and 1 for PSD. SetNoticeSwitches sets
 * both flags from the error-message setting, and a Yes answer turns a single flag off.
 */
#include "imaging/ui/picturenotices.h"

#include "core/about.h"
#include "core/appcontext.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "imaging/imagingerrors.h"
#include "imaging/surface.h"

#include <QGuiApplication>

namespace nubo {

namespace {

QString Title()
{
    return ProgramTitle();
}

void GifNotice(AppContext& app, const QString& path)
{
    // An off switch shows nothing and asks nothing.
    if (!app.imaging.NoticeSwitches[0])
        return;
    const QString text = QStringLiteral("GIFファイル(") + FileNamePart(path)
        + QStringLiteral(")は表示できなようになっています\r\n")
        + QStringLiteral("オンラインヘルプを参照してください\r\n")
        + QStringLiteral("オプションの指定でこのメッセージをださないようにできます\r\n")
        + QStringLiteral("次回からはこの表示をださない");
    if (app.prompter.Ask(text, Buttons::YesNo, Icon::Exclamation, Title()) == Answer::Yes)
        app.imaging.NoticeSwitches[0] = false;
}

void PsdNotice(AppContext& app, const QString& path)
{
    if (!app.imaging.NoticeSwitches[1])
        return;
    const QString text = QStringLiteral("透明部分のあるPSDファイル(") + FileNamePart(path)
        + QStringLiteral(")はサポートされていません\r\n") + QStringLiteral("次回からはこの表示をださない");
    if (app.prompter.Ask(text, Buttons::YesNo, Icon::Exclamation, Title()) == Answer::Yes)
        app.imaging.NoticeSwitches[1] = false;
}

} // namespace

void SetNoticeSwitches(AppContext& app)
{
    const bool on = app.settings.select.ErrMsg;
    app.imaging.NoticeSwitches = { on, on };
}

void ShowLoadNotices(AppContext& app, const LoadedPicture& picture)
{
    // Notices are shown in list order; any notice other than GifNotShown shows the PSD notice.
    for (LoadNotice n : picture.notices) {
        if (n == LoadNotice::GifNotShown)
            GifNotice(app, picture.path);
        else
            PsdNotice(app, picture.path);
    }
}

int LoadPictureToSurface(
    AppContext& app, ImageSurface& s, QString path, const QString& archiveName, int* result, bool hasIconBox)
{
    LoadOptions o;
    o.archiveName = archiveName;
    o.extract = app.imaging.WorkExtract;
    o.workDir = app.settings.env.WorkDir;
    o.hasIconBox = hasIconBox;
    const LoadedPicture lp = LoadPicture(path, o);
    // The surface and *result stay as they were, and the earlier *result is returned.
    if (lp.path.isEmpty()) // an archive member that could not be extracted: nothing changes
        return *result;
    // The picture is in the surface before any notice prompt appears.
    s.SetLoaded(lp.info, lp.image, lp.bits);
    ShowLoadNotices(app, lp);
    *result = lp.error;
    return *result;
}

} // namespace nubo
