#pragma once

namespace nubo {

class AppContext;
class DrvView;

// Lets the main window open the catalog: one catalog window at a time, created on first use,
// mirroring its selection into the main list.
void ConnectCatalog(AppContext& app, DrvView& main);

} // namespace nubo
