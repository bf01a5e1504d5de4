#pragma once
#include "core/settings.h"
#include "core/ui/dialogbase.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nubo {

class AppContext;

// The web list settings ("ﾌﾞﾗｳｻﾞの作成環境"): default page name, index folder, browser and
// thumbnail size, written to [HtmEdit] on OK.
class BrowEnv : public DialogBase {
    Q_OBJECT
public:
    // generator: the web list window, whose caption tells what the browser search looks for.
    BrowEnv(AppContext& app, const QString& pictureFolder, QWidget* generator = nullptr);

    bool Cancelled() const { return cancelled_; }
    // The settings as OK left them.
    const HtmEditSettings& Result() const { return h_; }
    QSize EditedSize() const { return size_; }

    void Search(); // ﾌﾞﾗｳｻﾞの検索
    void SetSize(); // 設定
    void Ok();
    void ChooseSize(int option);

    // Looks for an installed browser; tests replace it.
    std::function<QString(int choice)> findBrowser;

    QLabel* Label1[5] = {};
    QLineEdit* Text1[3] = {};
    QCheckBox* Check1;
    QLabel *Label2, *Label3;
    QRadioButton* Option1[2] = {};
    QPushButton* cmdSearch;
    QRadioButton* Option2[3] = {};
    QPushButton *cmdSizeSet, *cmdOK, *cmdCancel;

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void fullPathToggled(bool on);
    QString searchCaption() const;

    AppContext& app_;
    QString folder_;
    QWidget* generator_;
    HtmEditSettings h_;
    QSize size_;
    int choice_ = 0;
    bool cancelled_ = true;
};

} // namespace nubo
