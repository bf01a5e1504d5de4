#pragma once
// The album's print windows: the print dialog "印刷設定" and the preview "ﾌﾟﾚ印刷".
#include "album/albumfile.h"
#include "album/albumprint.h"
#include "core/ui/dialogbase.h"

#include <QImage>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace nubo {

class AppContext;
class Print1;

// "印刷設定": the print origin and the print itself. Closing stores the origin.
class print3 : public DialogBase {
    Q_OBJECT
public:
    print3(AppContext& app, const album::AlbumModel& model, QWidget* parent = nullptr);
    // "印刷(&P)": prints the sheet, then closes. 0 or the error shown.
    int Print();
    album::PrintOrigin Origin() const;

    QLineEdit* Text1[2] {};
    QPushButton *cmdOK, *CmdCancel, *cmdPrnSetup;

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    AppContext& app_;
    const album::AlbumModel& model_;
};

// "ﾌﾟﾚ印刷": the sheet drawn at its real size on the screen, with zoomed copies.
class PrePrint : public DialogBase {
    Q_OBJECT
public:
    PrePrint(AppContext& app, const album::AlbumModel& model, QWidget* parent = nullptr);
    // The sheet drawn again (opening, repaint).
    void Redraw();
    // mnuZValue(i): a copy `kPreviewZooms[i]` times the sheet.
    void Zoom(int i);
    const QImage& Sheet() const { return sheet_; }
    QLabel* Picture1;
    QLabel* Picture2;
    // Runs when "印刷(&P)" is chosen.
    std::function<void()> print;

private:
    AppContext& app_;
    const album::AlbumModel& model_;
    QScrollArea* area_;
    QImage sheet_;
};

// The album editor's print commands: "Print", "PrePrint", "PrinterSetup", "PrintSheet", "PosSize".
void RunAlbumPrintCommand(AppContext& app, Print1& editor, const QString& command);

} // namespace nubo
