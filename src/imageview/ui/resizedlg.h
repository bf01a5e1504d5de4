#pragma once
#include "core/ui/dialogbase.h"
#include "imageview/resizerules.h"
#include "imaging/fileinfo.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QScrollBar;

namespace nubo {

class AppContext;

// What the resize dialog reports back to the catalog that opened it.
struct ResizeHooks {
    // The current picture's file was rewritten at this size and depth: the catalog updates its
    // entry and its status panel 2 (ResizeStatusText gives the text).
    std::function<void(QSize size, int bits)> saved;
    // A copy was saved into the main list's folder: rebuild the list and show the catalog.
    std::function<void()> listFolderChanged;
    // A file that was there was replaced; its old version is in the trash.
    std::function<void(const QString& path)> oldVersionTrashed;
};

// The status panel text after a resize: width + "×" + height + "ﾋﾟｸｾﾙ " + bits + "ﾋﾞｯﾄ".
QString ResizeStatusText(QSize size, int bits);

// The resize dialog (`ResizeDlg`): resamples the catalog's current picture to a new size and
// writes it over its file or to another file. The catalog opens it modally with the picture's
// folder and name (CurrentFolder, CurrentFileName) after checking the file exists.
class ResizeDlg : public DialogBase {
    Q_OBJECT
public:
    ResizeDlg(AppContext& app, const QString& folder, const QString& fileName, ResizeHooks hooks,
        QWidget* parent = nullptr);

    void InitTheForm();
    // Writes the picture held for saving; 0 or an imaging error code (shown to the user).
    int ImageSave(const QString& fn, int format, int bits, int quality, bool multipage);

    void Save();
    void SaveAs();

    const ResizeModel& Model() const { return model_; }
    QLineEdit* Text1(int i) const { return text_[i]; }
    QScrollBar* VScroll1(int i) const { return bar_[i]; }
    QCheckBox* Check1() const { return check_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void sync();
    // Loads the picture from its own file and resamples it to the boxes' size; false after a
    // message.
    bool prepare(bool* unchanged);

    AppContext& app_;
    QString folder_, fileName_, path_;
    ResizeHooks hooks_;
    PictureInfo info_;
    ResizeModel model_;
    QImage held_;
    QLineEdit* text_[3] = {};
    QScrollBar* bar_[3] = {};
    QCheckBox* check_ = nullptr;
    bool loading_ = false;
};

} // namespace nubo
