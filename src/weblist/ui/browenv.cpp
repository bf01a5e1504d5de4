/*
 * Edits the web list settings. The constructor reads HtmEditSettings into h_ with IniBrowserGet
 * and fills the fields from them. The thumbnail size is kept apart in size_, and only Ok copies
 * the fields and size_ back into h_ and writes them out. Search fills the browser field through
 * the replaceable findBrowser. eventFilter keeps the generator window's caption in step with the
 * search button's focus and lets Enter cycle through the three text fields. cancelled_ starts true
 * and only Ok clears it.
 */
#include "weblist/ui/browenv.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "imageview/ui/sizedlg.h"
#include "weblist/browserlaunch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nubo {

namespace {
// The generator window's normal caption. Ok, reject and the search button losing focus all put it
// back.
const QString kGeneratorTitle = QStringLiteral("ﾌﾞﾗｳｻﾞ画像一覧編集");
// Panel sizes for size options 0 and 1. Option 2 keeps whatever size_ holds.
const QSize kSmall(100, 92), kLarge(150, 138);
} // namespace

BrowEnv::BrowEnv(AppContext& app, const QString& pictureFolder, QWidget* generator)
    : DialogBase(generator)
    , app_(app)
    , folder_(pictureFolder)
    , generator_(generator)
{
    setObjectName(QStringLiteral("BrowEnv"));
    setWindowTitle(QStringLiteral("ﾌﾞﾗｳｻﾞの作成環境"));
    // The default look-up, which tests can replace.
    findBrowser = [](int choice) { return FindInstalledBrowser(choice); };
    const char* labels[3] = { "画像ﾌｧｲﾙ一覧のｿｰｽ名", "画像ｲﾝﾃﾞｯｸｽﾃﾞｨﾚｸﾄﾘ", "ﾌﾞﾗｳｻﾞ名(ﾌﾙﾊﾟｽ)" };
    for (int i = 0; i < 3; ++i) {
        // The labels fill Label1[2] to Label1[4]; Label1[0] and Label1[1] are not created here and
        // stay null.
        Label1[i + 2] = new QLabel(QString::fromUtf8(labels[i]), this);
        Label1[i + 2]->setObjectName(QStringLiteral("Label1_%1").arg(i + 2));
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setMinimumHeight(PxY(315));
        // The filter selects the whole text on focus and turns Enter into a move to the next
        // field.
        Text1[i]->installEventFilter(this);
    }
    Check1 = new QCheckBox(QStringLiteral("ﾌﾙﾊﾟｽ指定"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Label2 = new QLabel(QStringLiteral("ﾌﾞﾗｲｻﾞがないときは指定しないでください。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    Option1[0] = new QRadioButton(QStringLiteral("ﾈｯﾄｴｽｹｰﾌﾟ"), frame);
    Option1[1] = new QRadioButton(QStringLiteral("ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗ"), frame);
    for (int i = 0; i < 2; ++i)
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    Option1[0]->setChecked(true);
    cmdSearch = new QPushButton(QStringLiteral("ﾌﾞﾗｳｻﾞの検索"), frame);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    // Filtered so the generator's caption changes while this button has focus.
    cmdSearch->installEventFilter(this);
    auto* fl = new QVBoxLayout(frame);
    fl->addWidget(Option1[0]);
    fl->addWidget(Option1[1]);
    fl->addWidget(cmdSearch);
    Label3 = new QLabel(QStringLiteral("表示画像の大きさ"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    const char* sizes[3] = { "小さめ", "大きめ", "指定" };
    auto* sizeGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        Option2[i] = new QRadioButton(QString::fromUtf8(sizes[i]), this);
        Option2[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        sizeGroup->addButton(Option2[i], i);
    }
    cmdSizeSet = new QPushButton(QStringLiteral("設定"), this);
    cmdSizeSet->setObjectName(QStringLiteral("cmdSizeSet"));
    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With autoDefault off, neither button becomes the default when it gets focus; Enter in the
    // fields is handled by eventFilter.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1[2], 0, 0);
    grid->addWidget(Text1[0], 0, 1, 1, 2);
    grid->addWidget(Label1[3], 1, 0);
    grid->addWidget(Text1[1], 1, 1);
    grid->addWidget(Check1, 1, 2);
    grid->addWidget(Label1[4], 2, 0);
    grid->addWidget(Text1[2], 2, 1, 1, 2);
    grid->addWidget(Label2, 3, 1, 1, 2);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(Label3);
    for (QRadioButton* r : Option2)
        sizeRow->addWidget(r);
    sizeRow->addWidget(cmdSizeSet);
    sizeRow->addStretch(1);
    grid->addLayout(sizeRow, 4, 0, 1, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(frame);
    side->addStretch(1);
    side->addWidget(cmdOK);
    side->addWidget(cmdCancel);
    auto* l = new QHBoxLayout(this);
    l->addLayout(grid, 1);
    l->addLayout(side);

    IniBrowserGet(app_.ini, h_);
    Text1[0]->setText(h_.HtmName);
    Text1[1]->setText(h_.IndexDir);
    Text1[2]->setText(h_.BrowserName);
    Check1->setChecked(h_.fullpath);
    // size_ is set before ChooseSize, so with option 2 the stored size survives, while options 0
    // and 1 overwrite it with kSmall or kLarge.
    size_ = QSize(h_.PanelWidth, h_.Panelheight);
    ChooseSize(h_.size);

    connect(Check1, &QCheckBox::toggled, this, &BrowEnv::fullPathToggled);
    connect(sizeGroup, &QButtonGroup::idClicked, this, &BrowEnv::ChooseSize);
    connect(cmdSizeSet, &QPushButton::clicked, this, &BrowEnv::SetSize);
    connect(cmdSearch, &QPushButton::clicked, this, &BrowEnv::Search);
    connect(cmdOK, &QPushButton::clicked, this, &BrowEnv::Ok);
    connect(cmdCancel, &QPushButton::clicked, this, &BrowEnv::reject);
    resize(PxX(6810), PxY(3360));
    CentreWhenShown();
}

void BrowEnv::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    // Focus is set through the event loop, once the show has been handled.
    QTimer::singleShot(0, Text1[2], [t = Text1[2]] { t->setFocus(); });
}

void BrowEnv::ChooseSize(int option)
{
    // Any value outside 0 to 2, such as -1 or 5, is treated as 0 (small).
    option = option >= 0 && option <= 2 ? option : 0;
    Option2[option]->setChecked(true);
    if (option == 0)
        size_ = kSmall;
    else if (option == 1)
        size_ = kLarge;
    // Only 指定 lets the size be edited.
    cmdSizeSet->setEnabled(option == 2);
}

void BrowEnv::SetSize()
{
    SizeDlg d(this);
    d.InitTheForm(5);
    // The dialog is prefilled with the current size. Cancel leaves size_ unchanged, and OK clamps
    // each side into kPanelMin..kPanelMax.
    d.SetText(0, QString::number(size_.width()));
    d.SetText(1, QString::number(size_.height()));
    RunModalDialog(d);
    bool ok = false, resample = false;
    int w = 0, h = 0;
    d.GetResults(&ok, &w, &h, &resample);
    if (ok)
        size_ = QSize(qBound(kPanelMin, w, kPanelMax), qBound(kPanelMin, h, kPanelMax));
}

void BrowEnv::fullPathToggled(bool on)
{
    const QString t = Text1[1]->text();
    // Turning full path on joins folder_ with the current text; turning it off keeps only the last
    // component, with any trailing slash removed first. For example, folder /pics and text idx
    // give /pics/idx, and turning it off again gives idx.
    Text1[1]->setText(on ? JoinPath(folder_, t) : FileNamePart(WithoutTrailingSlash(t)));
}

QString BrowEnv::searchCaption() const
{
    return kGeneratorTitle
        + (choice_ == 0 ? QStringLiteral("（ﾈｯﾄｴｽｹｰﾌﾟを検索します）") : QStringLiteral("（ｴｸｽﾌﾟﾛｰﾗを検索します）"));
}

void BrowEnv::Search()
{
    BusyCursor busy;
    // choice_ is kept so that searchCaption, called again on later focus changes, names the same
    // browser.
    choice_ = Option1[1]->isChecked() ? 1 : 0;
    if (generator_)
        generator_->setWindowTitle(searchCaption());
    // The field is overwritten even when nothing is found, which leaves it empty.
    Text1[2]->setText(findBrowser(choice_));
}

void BrowEnv::Ok()
{
    h_.HtmName = Text1[0]->text();
    h_.IndexDir = Text1[1]->text();
    h_.BrowserName = Text1[2]->text();
    h_.fullpath = Check1->isChecked();
    // The size is stored as 0 for small, 1 for large and 2 for 指定.
    h_.size = Option2[1]->isChecked() ? 1 : Option2[2]->isChecked() ? 2 : 0;
    h_.PanelWidth = size_.width();
    h_.Panelheight = size_.height();
    (void)IniBrowserPut(app_.ini, h_);
    cancelled_ = false;
    if (generator_)
        generator_->setWindowTitle(kGeneratorTitle);
    accept();
}

void BrowEnv::reject()
{
    cancelled_ = true;
    if (generator_)
        generator_->setWindowTitle(kGeneratorTitle);
    DialogBase::reject();
}

bool BrowEnv::eventFilter(QObject* o, QEvent* e)
{
    if (o == cmdSearch && generator_) {
        if (e->type() == QEvent::FocusIn)
            generator_->setWindowTitle(searchCaption());
        else if (e->type() == QEvent::FocusOut)
            generator_->setWindowTitle(kGeneratorTitle);
    }
    for (int i = 0; i < 3; ++i) {
        if (o != Text1[i])
            continue;
        if (e->type() == QEvent::FocusIn) {
            // The selection is made through the event loop, after the focus event itself has been
            // handled.
            QTimer::singleShot(0, Text1[i], [t = Text1[i]] { t->selectAll(); });
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves 0→1→2→0. Returning true keeps the key from the field and from the
                // dialog.
                Text1[(i + 1) % 3]->setFocus();
                return true;
            }
        }
    }
    return DialogBase::eventFilter(o, e);
}

} // namespace nubo
