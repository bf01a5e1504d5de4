#pragma once
// What the archive utility, the archive view and the main window's archive menus share. One
// instance, owned by the program and handed to those windows.
#include <QString>

namespace nubo {

struct ArchiveState {
    QString ArchiveSourceFolder; // folder holding the input of an operation
    QString PickedFolder;        // last folder chosen in the folder picker, ending in '/'
    bool FolderPicked = false;
    QString ArchivePath;         // the archive shown in the archive view
    QString ArchiverCommand;     // command line of the current call
    QString ArchiverOutput;      // listing or failure reason of the last call
    int ArchiverResult = 0;      // result of the last call (0 = success)
    bool ReopenArchiveView = false;
    bool ArchiveFolderChanged = false;
    bool LhaUtilityOpen = false;
    bool ArchiveViewOpen = false;
};

} // namespace nubo
