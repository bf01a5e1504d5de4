#include "app/application.h"

#include "archive/ui/lhasession.h"
#include "archive/workextract.h"
#include "browser/ui/drvview.h"
#include "core/appcontext.h"
#include "core/startup.h"

namespace nubo {

std::unique_ptr<DrvView> StartApplication(AppContext& app)
{
    app.core.StartingUp = true;
    auto main = std::make_unique<DrvView>(app);
    main->Load();
    main->RestoreToolbar();
    // Archive members are loaded through the work folder.
    app.imaging.WorkExtract = [&app](const QString& archive, const QString& member) {
        return lha::ExtractForDisplay(app.settings.env.WorkDir, archive, member);
    };
    {
        DrvView* w = main.get();
        auto* archives = new ArchiveSession(app, w,
            { [w] { return w->ListFolder(); }, [w] { return w->CurrentRowName(); },
                [w] {
                    QStringList names;
                    const QStringList rows = w->RowNames();
                    const QList<bool> sel = w->RowSelection();
                    for (int i = 0; i < rows.size() && i < sel.size(); ++i)
                        if (sel[i])
                            names << rows[i];
                    return names;
                },
                [w] { w->RebuildList(); } });
        main->SetArchiveOpeners({ [archives] { archives->OpenUtility(); }, [archives] { archives->Unpack(); },
            [archives] { archives->Pack(); } });
    }
    TraceMessage(app, QStringLiteral("メイン画面を表示します"));
    main->show();
    main->PressViewButton();
    CacheSizeCheck(app, 0);
    app.core.StartingUp = false;
    return main;
}

} // namespace nubo
