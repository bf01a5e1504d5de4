/*
 * Builds the main window's menus and toolbar actions from one static table. Each row gives an
 * action's enum id, its object name, its text, its menu number, whether a separator comes first,
 * and an optional toolbar key with a theme icon. The constructor walks the table in order: it adds
 * each menu when that menu's first row comes up and stores every QAction at its enum index.
 * MakeButtons later makes separate toolbar actions keyed by toolbar key, and Find and MenuOf map
 * names and keys back to the menu items.
 */
#include "browser/ui/mainactions.h"

#include "browser/mainrules.h"

#include <QAction>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace nubo {

const std::array<MainActionInfo, kMainActionCount>& MainActionTable()
{
    using A = MainAction;
    // Row order sets the menu-bar order, because each menu is added when its first row is reached
    // and the ﾏｽｸ row adds its action straight to the bar. As listed, the bar reads ﾌｧｲﾙ, ﾏｽｸ, 表示,
    // 検索, ｵﾌﾟｼｮﾝ, ﾍﾙﾌﾟ. Every MainAction needs a row, because later code uses each slot of items_.
    static const std::array<MainActionInfo, kMainActionCount> table = { {
        { A::FList, "mnuFList", "一覧表示(&L)", 0, false, "List", "view-preview" },
        { A::FView, "mnuFView", "表示(&V)", 0, false, "View", "image-x-generic" },
        { A::FDelete, "mnuFDelete", "削除(&D)", 0, false, "Delete", "edit-delete" },
        { A::FCopy, "mnuFCopy", "複写(&C)", 0, false, "Copy", "edit-copy" },
        { A::FMove, "mnuFMove", "移動(&M)", 0, false, "Move", "edit-cut" },
        { A::FRename, "mnuFRename", "名前の変更(&R)...", 0, false, "Rename", "edit-rename" },
        { A::FAttr, "mnuFAttr", "属性(&A)", 0, true, nullptr, nullptr },
        { A::FMake, "mnuFMake", "ﾌｫﾙﾀﾞの作成(&W)...", 0, false, "Make", "folder-new" },
        { A::FMelt, "mnuFMelt", "解凍(&E)", 0, false, "Melt", "archive-extract" },
        { A::FFreeze, "mnuFFreeze", "圧縮(&F)", 0, false, "Freeze", "archive-insert" },
        { A::FSort, "mnuFSort", "ﾌｧｲﾙの分類...", 0, true, "Sort", "view-sort-ascending" },
        { A::FConv, "mnuFConv", "ﾌｧｲﾙ変換(&H)...", 0, false, "Conv", "document-save-as" },
        { A::FPrint, "mnuFprint", "印刷(&P)...", 0, true, "Print", "document-print" },
        { A::FAlbum, "mnuFAlbum", "ｱﾙﾊﾞﾑの作成(&A)...", 0, false, "Album", "folder-pictures" },
        { A::FBrowser, "mnuFBrowser", "ﾌﾞﾗｳｻﾞ用画面一覧編集(&B)...", 0, false, "Browser", "text-html" },
        { A::FEnv, "mnuFEnv", "環境設定(&K)...", 0, true, "Env", "preferences-system" },
        { A::Quit, "mnuQuit", "終了(&X)", 0, true, nullptr, nullptr },
        { A::Mask, "mnuMask", "ﾏｽｸ(&M)", 2, false, nullptr, nullptr },
        { A::VList, "mnuVlist", "一覧(&L)", 1, false, "Flist", "view-list-icons" },
        { A::VDetail, "mnuVDetail", "詳細(&D)", 1, false, "Detail", "view-list-details" },
        { A::VLately, "mnuVLately", "最新の情報に更新(&R)", 1, true, "Lately", "view-refresh" },
        { A::VSelect, "mnuVSelect", "全て選択(&S)", 1, false, "Select", "edit-select-all" },
        { A::VRelease, "mnuVRelease", "全て解除(&H)", 1, false, "Release", "edit-select-none" },
        { A::VPicCount, "mnuVpicCount", "画像ﾌｧｲﾙの選択(&G)", 1, false, nullptr, nullptr },
        { A::VToolBar, "mnuVToolBar", "ﾂｰﾙﾊﾞｰ(&T)", 1, true, nullptr, nullptr },
        { A::SFile, "mnuSFile", "ﾌｧｲﾙ検索(&F)", 3, false, "Find", "edit-find" },
        { A::SBMP, "mnuSBMP", "画像検索(&B)", 3, false, nullptr, nullptr },
        { A::OList, "mnuOList", "一覧に関するｵﾌﾟｼｮﾝ(&L)", 4, false, nullptr, nullptr },
        { A::OToolBarUpdate, "mnuOToolBarUpdate", "ﾂｰﾙﾊﾞｰの変更(&U)", 4, true, nullptr, nullptr },
        { A::OToolBarRestore, "mnuOToolBarRestore", "ﾂｰﾙﾊﾞｰの状態を戻す(&R)", 4, false, nullptr, nullptr },
        { A::OToolBarSave, "mnuOToolBarSave", "ﾂｰﾙﾊﾞｰの保存(&S)", 4, false, nullptr, nullptr },
        { A::HContents, "mnuHContents", "目次(&C)", 5, false, nullptr, nullptr },
        { A::HKeyWord, "mnuHKeyWord", "キーワードで検索(&S)", 5, false, nullptr, nullptr },
        { A::HHelp, "mnuHHelp", "ヘルプの使い方", 5, false, nullptr, nullptr },
        { A::HAbout, "mnuHAbout", "クヌアについて(&A)", 5, true, nullptr, nullptr },
    } };
    return table;
}

MainActions::MainActions(QMenuBar* bar, QObject* parent)
    : QObject(parent)
{
    // Indexed by menu number. Entry 2 is empty because ﾏｽｸ is an action on the bar, not a menu.
    static const char* const menus[][2] = { { "mnuFile", "ﾌｧｲﾙ(&F)" }, { "mnuView", "表示(&V)" }, { nullptr, nullptr },
        { "mnuSearch", "検索(&S)" }, { "mnuOption", "ｵﾌﾟｼｮﾝ(&O)" }, { "mnuHelp", "ﾍﾙﾌﾟ(&H)" } };
    for (const MainActionInfo& info : MainActionTable()) {
        // Menus open in the order of the menu bar; ﾏｽｸ is an item of the bar itself.
        const auto m = size_t(info.menu);
        if (info.menu != 2 && !menus_[m]) {
            menus_[m] = bar->addMenu(QString::fromUtf8(menus[m][1]));
            menus_[m]->setObjectName(QLatin1String(menus[m][0]));
        }
        QAction* a = nullptr;
        if (info.menu == 2) {
            a = bar->addAction(QString::fromUtf8(info.text));
        } else {
            if (info.separatorBefore)
                menus_[m]->addSeparator();
            a = menus_[m]->addAction(QString::fromUtf8(info.text));
        }
        a->setObjectName(QLatin1String(info.name));
        // Stored by enum id rather than by row position, so operator[] finds the action whatever
        // the row order.
        items_[size_t(info.id)] = a;
    }
    // These four view items carry a check mark.
    for (MainAction c : { MainAction::VList, MainAction::VDetail, MainAction::VPicCount, MainAction::VToolBar })
        items_[size_t(c)]->setCheckable(true);
}

QAction* MainActions::Find(const QString& name) const
{
    // A linear search over every item, so it dereferences all slots.
    for (QAction* a : items_)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QAction* MainActions::Button(const QString& key) const
{
    // Null for a key that MakeButtons has not made yet.
    return buttons_.value(key);
}

QAction* MainActions::MenuOf(const QString& key) const
{
    // The first row whose toolbar key matches is used.
    for (const MainActionInfo& info : MainActionTable())
        if (info.toolKey && key == QLatin1String(info.toolKey))
            return items_[size_t(info.id)];
    return nullptr;
}

void MainActions::MakeButtons(const QStringList& keys)
{
    // Removes "(&X)" accelerator groups, bare '&' and "...". For example, "名前の変更(&R)..." becomes
    // "名前の変更".
    static const QRegularExpression accel(QStringLiteral("\\(&.\\)|&|\\.\\.\\."));
    for (const QString& key : keys) {
        const MainActionInfo* info = nullptr;
        for (const MainActionInfo& i : MainActionTable())
            if (i.toolKey && key == QLatin1String(i.toolKey))
                info = &i;
        // An unknown key gets the key itself as its text and no icon.
        const QString plain = info ? QString::fromUtf8(info->text).remove(accel) : key;
        auto* a = new QAction(info ? QIcon::fromTheme(QLatin1String(info->iconName)) : QIcon(), plain, this);
        a->setObjectName(key);
        // The tool tip the toolbar has for the button, else the menu item's words.
        const QString tip = MainToolbarToolTip(key);
        a->setToolTip(tip.isEmpty() ? plain : tip);
        a->setStatusTip(plain);
        // The action is a child of this object. Making the same key again replaces its hash entry.
        buttons_.insert(key, a);
    }
}

} // namespace nubo
