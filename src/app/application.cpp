#include "app/application.h"

#include "browser/ui/drvview.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "core/paths.h"
#include "imageview/ui/imagewindows.h"

namespace nubo {

std::unique_ptr<DrvView> StartApplication(AppContext& app)
{
    app.core.StartingUp = true;
    auto main = std::make_unique<DrvView>(app);
    auto* images = new ImageWindows(app, main.get()); // owned by the main window
    DrvView* mainWindow = main.get();
    images->SetListRebuild([mainWindow] { mainWindow->BuildFileList(); });
    images->SetNextOf([&app](int number) {
        // The next row the view sequence will show: a selected one when any is selected.
        const FileListState& list = app.browser.list;
        bool anySelected = false;
        for (int r = 0; r < list.RowCount() && !anySelected; ++r)
            anySelected = list.EntryOfRow(r)->selected != 0;
        for (int r = number; r < list.RowCount(); ++r) {
            const FileListEntry* e = list.EntryOfRow(r);
            if ((anySelected && e->selected == 0) || ExtensionPart(e->name) == QLatin1String("lzh"))
                continue;
            return JoinPath(list.ListFolder, e->name);
        }
        return QString();
    });
    main->SetImageWindowOpener([images](const QString& path, const QString& label, int number, bool modal) {
        return images->ShowImageWindow(path, label, number, modal);
    });
    main->Load();
    main->RestoreToolbar();
    TraceMessage(app, QStringLiteral("メイン画面を表示します"));
    main->show();
    main->PressViewButton();
    CacheSizeCheck(app, 0);
    app.core.StartingUp = false;
    return main;
}

} // namespace nubo
