/*
 * Shows the progress of a copy walk and lets the user stop it. Begin shows the window with the
 * source and destination, Step shows each copied pair and the count, and Finish ends the walk and
 * turns the button into OK. While walking_ is set, the stop button, Esc and close only raise
 * WalkStopRequested for the walker to see. Once it is cleared, the button or Esc closes the
 * window.
 */
#include "fileops/ui/msgstate.h"

#include "core/appcontext.h"
#include "core/routines.h"
#include "fileops/ui/opcontrols.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace nubo {

msgState::msgState(AppContext& app, QWidget* parent)
    : DialogBase(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("msgState"));
    setWindowTitle(QStringLiteral("ファイルコピー中"));
    setFixedSize(TwipsToPixels(7140), TwipsToPixels(2280));
    auto* v = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        Label1[i] = OpLabel(this, QStringLiteral("Label1_%1").arg(i));
        v->addWidget(Label1[i]);
    }
    cmdStop = OpButton(this, "cmdStop", QStringLiteral("中止(&P)"));
    v->addWidget(cmdStop, 0, Qt::AlignHCenter);
    connect(cmdStop, &QPushButton::clicked, this, [this] {
        // The button's text tells its two states apart: the first click asks the walk to stop, the
        // second closes.
        if (cmdStop->text() == QStringLiteral("中止(&P)")) {
            app_.ops.WalkStopRequested = true;
            cmdStop->setText(QStringLiteral("ＯＫ(&O)"));
        } else {
            cmdStop->setText(QStringLiteral("中止(&P)"));
            walking_ = false; // OK closes the window, also before the walker has seen the stop
            close();
        }
    });
    CentreOnScreen();
}

void msgState::Begin(const QString& source, const QString& copyDir)
{
    walking_ = true;
    Label1[0]->setText(QStringLiteral("複写元:") + source);
    Label1[1]->setText(QStringLiteral("複写先:") + copyDir);
    Label1[2]->setText(QStringLiteral("複写を開始します"));
    show();
    // Lets the window paint before the walk begins.
    QCoreApplication::processEvents();
}

void msgState::Step(int done, const QString& source, const QString& target)
{
    Label1[0]->setText(source);
    Label1[1]->setText(target);
    Label1[2]->setText(QString::number(done) + QStringLiteral("個コピーしました。"));
    // Paints at once instead of waiting for the event loop between copied files.
    repaint();
}

void msgState::Finish()
{
    walking_ = false;
    Label1[0]->clear();
    Label1[1]->clear();
    // The third label keeps the last count beside OK.
    cmdStop->setText(QStringLiteral("ＯＫ(&O)"));
}

void msgState::reject()
{
    // While the walk runs, Esc and the close button stop it as the stop button does; the window
    // stays and shows the end.
    if (walking_) {
        app_.ops.WalkStopRequested = true;
        cmdStop->setText(QStringLiteral("ＯＫ(&O)"));
        return;
    }
    DialogBase::reject();
}

} // namespace nubo
