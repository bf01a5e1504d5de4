#include "app/application.h"

#include "browser/ui/drvview.h"
#include "catalog/ui/catalogoptionsdlg.h"
#include "catalog/ui/conditiondlg.h"
#include "catalog/ui/catalogopen.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "imaging/fileinfo.h"
#include "tools/conversion.h"
#include "tools/ui/outform.h"

#include <QDir>

namespace nubo {

std::unique_ptr<DrvView> StartApplication(AppContext& app)
{
    app.core.StartingUp = true;
    auto main = std::make_unique<DrvView>(app);
    main->Load();
    DrvView* window = main.get();
    main->SetConversionOpener([&app, window](const QString& folder, const QStringList& names,
                                  const QList<bool>& selected) {
        const QStringList list = BuildConversionList(folder, names, selected,
            [&app](const QString& path) { return IsPictureFile(path, app.settings.select.LHADisp); });
        if (list.isEmpty())
            return false;
        OutForm form(app, list, window);
        form.exec();
        return true;
    });
    ConnectCatalog(app, *main);
    main->RestoreToolbar();
    DrvView* w = main.get();
    w->SetMenuCommand(QStringLiteral("mnuSBMP"), [&app, w] { RunListConditionSelection(app, *w); });
    w->SetMenuCommand(QStringLiteral("mnuOList"), [&app, w] {
        QStringList selected;
        const QList<bool> rows = w->RowSelection();
        const QStringList names = w->RowNames();
        for (int i = 0; i < rows.size() && i < names.size(); ++i)
            if (rows[i])
                selected << QDir(w->ListFolder()).filePath(names[i]);
        ShowCatalogOptions(app, selected, w);
    });
    TraceMessage(app, QStringLiteral("メイン画面を表示します"));
    main->show();
    main->PressViewButton();
    CacheSizeCheck(app, 0);
    app.core.StartingUp = false;
    return main;
}

} // namespace nubo
