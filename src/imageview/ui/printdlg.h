#pragma once
#include "core/ui/dialogbase.h"

#include <QImage>

class QLineEdit;
class QPushButton;

namespace nubo {

class AppContext;

// The single-picture print: a picture at a position and size in millimetres, corrected by the
// stored print origin.
class printDlg : public DialogBase {
    Q_OBJECT
public:
    explicit printDlg(AppContext& app, QWidget* parent = nullptr);

    // Loads the picture and fills the size boxes at zoom 1.0; the caption names the path.
    // False when the picture did not load (its message was shown).
    bool LoadPicture(const QString& path);
    const QImage& Picture() const { return picture_; }
    // "印刷(&P)": prints one page; the dialog stays open. 0 or the error shown.
    int Print();

    QLineEdit* Text1[5] {};
    QLineEdit* Text2[2] {};
    QPushButton *cmdPrint, *cmdPrnSetup, *cmdOK, *CmdCancel;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void zoomChanged();
    void accept() override;

    AppContext& app_;
    QImage picture_;
    QString path_;
    bool echo_ = false;
};

// The image window's print command: the dialog on a picture, modal.
void OpenPrintDialog(AppContext& app, const QString& path, QWidget* parent);

} // namespace nubo
