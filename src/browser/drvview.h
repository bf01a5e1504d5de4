#pragma once
#include <QMainWindow>

class QLabel;

namespace nubo {

class AppContext;

// The main window: drive bar, toolbar, folder tree, file list and status bar.
class DrvView : public QMainWindow {
    Q_OBJECT
public:
    explicit DrvView(AppContext& app, QWidget* parent = nullptr);

    // The load sequence: settings, drive bar, start folder, working folders, first list.
    void Load();
    // The folder shown now, without a trailing "/".
    QString CurrentFolder() const { return currentFolder_; }
    // Shows a folder in the tree and lists it.
    void ShowFolder(const QString& folder);
    // Window state as stored: 0 normal, 1 minimised, 2 maximised.
    int StoredWindowState() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void applyGeometry();
    void saveSettings();

    AppContext& app_;
    QString currentFolder_;
    QLabel* folderLabel_ = nullptr;
    bool loading_ = false;
    bool closed_ = false;
};

} // namespace nubo
