#include "app/application.h"

#include "browser/ui/drvview.h"
#include "catalog/ui/catalogopen.h"
#include "core/appcontext.h"
#include "core/startup.h"

namespace nubo {

std::unique_ptr<DrvView> StartApplication(AppContext& app)
{
    app.core.StartingUp = true;
    auto main = std::make_unique<DrvView>(app);
    main->Load();
    ConnectCatalog(app, *main);
    main->RestoreToolbar();
    TraceMessage(app, QStringLiteral("メイン画面を表示します"));
    main->show();
    main->PressViewButton();
    CacheSizeCheck(app, 0);
    app.core.StartingUp = false;
    return main;
}

} // namespace nubo
