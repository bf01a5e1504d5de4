#pragma once
#include "core/ui/dialogbase.h"
#include "search/attrsearch.h"

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <atomic>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;

namespace nubo {

class AppContext;

// Gives a control one of the system's stock fonts: 0, 2 and 4 are fixed-pitch, 1, 3 and 5 the
// general font.
class CStockFont {
public:
    QWidget* Client = nullptr;
    int StockFont() const { return font_; }
    // False (nothing changed) without a client or for a font outside 0 to 5.
    bool SetStockFont(int font);

private:
    int font_ = 4;
};

// The lines of the attribute search's list, made when shown so that any number of results
// stays quick: headings of folders and result lines (detailed), or full paths.
class AttrListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit AttrListModel(QObject* parent = nullptr)
        : QAbstractListModel(parent)
    {
    }
    void Fill(const CFiles* files, bool detailed, bool headings);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The result index of a row; -1 outside the list.
    int ResultOf(int row) const;

private:
    const CFiles* files_ = nullptr;
    bool detailed_ = false;
    QList<int> rows_; // result index, or -1 - index for the heading of that result's folder
};

// ファイルの属性: files or folders below a path carrying all the ticked attributes.
class AttrDlg : public DialogBase {
    Q_OBJECT
public:
    // The current folder, and the name of the main list's current row (empty when none).
    AttrDlg(AppContext& app, const QString& currentFolder, const QString& currentName, QWidget* parent = nullptr);
    ~AttrDlg() override;

    // OK: splits the path and starts the search on a worker; the list fills when it ends.
    void StartSearch();
    bool Searching() const { return watcher_.isRunning(); }
    const CFiles& Files() const { return files_; }
    AttrListModel* Model() const { return model_; }

    QLabel* Label1;
    QLineEdit* txtPath;
    QPushButton *cmdRef, *cmdOK, *cmdStyle, *cmdCancel;
    QListView* list1;
    QGroupBox *Frame1, *Frame2;
    QRadioButton* optType[2];
    QCheckBox* chkRecurse;
    QCheckBox* chkAttr[4];

Q_SIGNALS:
    // The list was filled after a search.
    void SearchFinished();

public Q_SLOTS:
    // Esc stops a search under way; without one it closes, as the close button always does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fillList();
    void stop();
    AppContext& app_;
    QString currentFolder_;
    CFiles files_;
    AttrListModel* model_;
    QFutureWatcher<void> watcher_;
    std::atomic<bool> stop_ { false };
    std::atomic<int> found_ { 0 };
    bool detailed_ = false;
    bool searchedRecursive_ = false;
    bool closing_ = false;
};

} // namespace nubo
