#include "app/application.h"

#include "browser/ui/drvview.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "imaging/fileinfo.h"
#include "tools/conversion.h"
#include "tools/ui/outform.h"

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
    main->RestoreToolbar();
    TraceMessage(app, QStringLiteral("メイン画面を表示します"));
    main->show();
    main->PressViewButton();
    CacheSizeCheck(app, 0);
    app.core.StartingUp = false;
    return main;
}

} // namespace nubo
