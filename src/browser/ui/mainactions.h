#pragma once
#include <QHash>
#include <QObject>
#include <QStringList>
#include <array>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace nubo {

// Every menu item of the main window, reached by name in the code so a typo does not compile.
enum class MainAction {
    FList, FView, FDelete, FCopy, FMove, FRename, FAttr, FMake, FMelt, FFreeze, FSort, FConv, FPrint, FAlbum,
    FBrowser, FEnv, Quit, Mask, VList, VDetail, VLately, VSelect, VRelease, VPicCount, VToolBar, SFile, SBMP, OList,
    OToolBarUpdate, OToolBarRestore, OToolBarSave, HContents, HKeyWord, HHelp, HAbout,
};
constexpr int kMainActionCount = int(MainAction::HAbout) + 1;

// One menu item: its control name, text, the menu it sits in and, when it has one, the key of
// its toolbar button and the themed icon of that button.
struct MainActionInfo {
    MainAction id;
    const char* name;
    const char* text;
    int menu; // 0 ﾌｧｲﾙ, 1 表示, 2 ﾏｽｸ (an item of the menu bar itself), 3 検索, 4 ｵﾌﾟｼｮﾝ, 5 ﾍﾙﾌﾟ
    bool separatorBefore;
    const char* toolKey; // nullptr when there is no toolbar button
    const char* iconName;
};
const std::array<MainActionInfo, kMainActionCount>& MainActionTable();

// The menus and the toolbar buttons of the main window, built from the table.
class MainActions : public QObject {
    Q_OBJECT
public:
    MainActions(QMenuBar* bar, QObject* parent);

    QAction* operator[](MainAction a) const { return items_[size_t(a)]; }
    QMenu* Menu(int index) const { return menus_[size_t(index)]; }
    // A menu item by its control name; nullptr when there is none.
    QAction* Find(const QString& name) const;
    // The toolbar button of a key, made on first use of MakeButtons; nullptr when there is none.
    QAction* Button(const QString& key) const;
    // The menu item a toolbar button stands for.
    QAction* MenuOf(const QString& key) const;
    // Makes one button per toolbar key, in the toolbar's key order.
    void MakeButtons(const QStringList& keys);

private:
    std::array<QAction*, kMainActionCount> items_ {};
    std::array<QMenu*, 6> menus_ {};
    QHash<QString, QAction*> buttons_;
};

} // namespace nubo
