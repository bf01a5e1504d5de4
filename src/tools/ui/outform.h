#pragma once
#include "core/ui/dialogbase.h"
#include "imaging/surface.h"
#include "tools/conversion.h"
#include "tools/convertjob.h"

#include <QList>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace nubo {

class AppContext;
class ProcMsg;

// The format conversion window: shows the chosen pictures one by one and saves them in another
// format, one at a time (OK) or all in a row (連続) on every core.
class OutForm : public DialogBase {
    Q_OBJECT
public:
    OutForm(AppContext& app, const QStringList& conversionList, QWidget* parent = nullptr);
    ~OutForm() override;

    // Opens the image window on a picture (modal); unset: the preview's double-click does nothing.
    std::function<void(const QString& path)> openImageWindow;
    // Shows the completion message modally and says whether its check box was ticked; tests
    // replace it.
    std::function<bool(ProcMsg& message)> showCompletion;

    // The window's commands, as its buttons and keys run them.
    void Next();           // 次へ
    void Ok();             // OK
    void Serial();         // 連続
    void Reference();      // 参照
    void OpenFileDialog(); // Ctrl-F in the file name
    void ChooseFormat(int index);
    void ChooseBits(int bits);
    // Blocks until a serial run has ended (tests).
    void WaitForSerial();
    bool SerialRunning() const;

    int CurrentIndex() const { return current_; }
    int ChosenBits() const { return bits_; }
    const QStringList& ConversionList() const { return list_; }

    QGroupBox* Frame;
    QLabel* lblFileName;
    QLabel* lblInfo[5] = {};
    QLabel* Panel3D1;
    QLabel* Lead1;
    QLineEdit* txtFileName;
    QListWidget* Format;
    QGroupBox* Frame3;
    QRadioButton* optBit[33] = {};
    QGroupBox* QfactorFrame;
    QComboBox* PredefQ;
    QLineEdit* CustomQBox;
    QScrollBar* CustomQBar;
    QLabel* FlavorsLabel;
    QComboBox* Flavors;
    QCheckBox* MultipageCheck;
    QCheckBox* SaveStampCheck;
    QCheckBox* OverSaveCheck;
    QPushButton *cmdOk, *cmdCancel, *cmdRef, *CmdNext, *CmdSerial;
    QProgressBar* ProgressBar1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void buildControls();
    void loadAndDescribe(const QString& path);
    void showPreview(const QImage& image);
    void describe(int width, int height, int bits, int format);
    void fillQuality();
    void presetChosen(int index);
    void customTyped(const QString& text);
    int clampedQuality();
    ConvChoices choices() const;
    QString resolvedTarget(const QString& text) const;
    bool convertPicture(const QString& target);
    void showSaveError(int code, const QString& target);
    void showLoadError(int code, const QString& path);
    void itemDone(const ConvItemResult& r);
    void serialFinished(bool stopped);
    void setBusy(bool busy);
    // Messages of a serial run, shown one at a time while the conversion goes on.
    void post(std::function<void()> message);
    void offerCompletion();
    void askReplaceForGood(const ConvItemResult& r);
    QSize previewBox() const;

    AppContext& app_;
    QStringList list_;
    int current_ = 0;
    int bits_ = 0;
    bool addImageChoice_ = false;
    QSize stampSize_;
    int stampBits_ = 0;
    int loadError_ = 0; // the shown picture could not be decoded: nothing to convert
    QString currentPath_;
    ImageSurface surface_;
    CompletionNotice notice_;
    ProcMsg* procMsg_ = nullptr;
    ConversionRunner* runner_ = nullptr;
    ConvJobSpec serialJob_; // of the serial run under way
    QList<std::function<void()>> pending_;
    bool showing_ = false;
    bool completionPending_ = false;
    bool syncingQuality_ = false;
    bool busy_ = false;
    class BusyCursor* busyCursor_ = nullptr;
};

} // namespace nubo
