#pragma once
#include <memory>

namespace nubo {

class AppContext;
class DrvView;

// The entry routine after the program folder is known: builds the tables, creates and loads
// the main window, shows it and runs the start-up cache check.
std::unique_ptr<DrvView> StartApplication(AppContext& app);

} // namespace nubo
