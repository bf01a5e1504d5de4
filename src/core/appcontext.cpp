/*
 * Builds the application object and keeps its paper choice in step with the settings file.
 */
#include "core/appcontext.h"

namespace nubo {

// Relies on core being declared before ini, so ini is built from an already initialized path.
AppContext::AppContext(Prompter& p, CoreState c) : prompter(p), core(std::move(c)), ini(core.SettingsFilePath)
{
    BuildTypeTables(types);
    paper.Choose(kDefaultSheetIndex);
}

void AppContext::LoadSettings()
{
    LoadMainSettings(ini, core.ProgramDir, settings);
    paper.Choose(settings.picView.SheetIndex);
}

} // namespace nubo
