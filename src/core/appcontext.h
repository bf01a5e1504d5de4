#pragma once
#include "core/filetypes.h"
#include "core/inistore.h"
#include "core/settings.h"
#include "core/imagingstate.h"
#include "core/liststate.h"
#include "core/paper.h"

#include <QString>
#include <atomic>
#include <memory>

namespace nubo {

class Prompter;
class ProgramPrinter;

// Values of the start-up and shutdown sequence that every window reads.
struct CoreState {
    QString ProgramDir;       // settings file and the default cache, album and temp folders
    QString WindowsDir;       // the user's home folder: the fallback start folder
    QString SettingsFilePath;
    QString HelpFilePath;
    QString CommandLine;
    bool Trace = false;       // command line "C": show the start-up trace messages
    bool StartingUp = false;
    int ScreenWidthPixels = 1024, ScreenHeightPixels = 768, ScreenColorBits = 24;
    int ProgressThreshold = 80;
    QString CurrentFileName;
    QString ImageWindowFile;
};

// File operation state shared by the dialogs of the file commands.
struct OperationState {
    int OperationCode = 0;
    bool CancelMark = false;
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> WalkStopRequested{false};
    std::atomic<bool> PrintStopRequested{false};
};

// The one application object: process-wide values grouped by owner, passed by reference.
class AppContext {
public:
    AppContext(Prompter& prompter, CoreState core);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Prompter& prompter;
    CoreState core;
    IniStore ini;
    MainSettings settings;
    OperationState ops;
    TypeTables types;
    BrowserState browser;
    ImagingState imaging;
    PaperOwner paper; // the album sheet and list printing paper
    // The one printer of the program, made by the first window that prints (PrinterOf).
    std::shared_ptr<ProgramPrinter> printer;

    // Re-reads every loader key of the settings file (the paper among them).
    void LoadSettings();
};

} // namespace nubo
