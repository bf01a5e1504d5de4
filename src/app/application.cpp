#include "app/application.h"

#include "browser/mainlist.h"
#include "browser/ui/drvview.h"
#include "core/appcontext.h"
#include "core/startup.h"

#include <QIcon>

namespace nubo {

std::unique_ptr<DrvView> StartApplication(AppContext& app)
{
    app.core.StartingUp = true;
    // Toolbar and drive icons come from the desktop's theme, else from the installed fallback.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    // The one owner of the main list, shared by the main window, the file commands and the
    // windows that select in the list; it lives as long as the main window.
    auto* rows = new MainList;
    auto main = std::make_unique<DrvView>(app, *rows);
    rows->setParent(main.get());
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
