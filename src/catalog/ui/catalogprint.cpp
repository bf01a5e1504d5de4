/*
 * Runs the catalog's list print. It checks the options and the paper, opens the printer output,
 * then prints the given cells through PrintCatalogList while a progress window stays responsive.
 * Each cell's picture is loaded, from an archive when the cell names one, and its load notices are
 * shown. A failure before printing reports and returns without touching the window or the flag;
 * the result of the run picks the closing message.
 */
#include "catalog/ui/catalogprint.h"

#include "catalog/ui/printoptiondlg.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "fileops/ui/printer.h"
#include "imaging/loadpicture.h"
#include "imaging/ui/picturenotices.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace nubo {

void RunCatalogListPrint(AppContext& app, const QList<ListPrintCell>& cells, const CatalogArchiveHooks& archives,
    QWidget* window, bool& printing)
{
    // The flag blocks a second print from the same window while one is running.
    if (printing)
        return;
    // A copy, so PrepareListPrintOptions can adjust it without changing the stored print settings.
    PrintOptions o = app.settings.print;
    if (!PrepareListPrintOptions(o)) {
        app.prompter.Message(kListPrintSizeTooSmall);
        return;
    }
    const PaperState paper = app.paper.State();
    if (paper.PaperUnit == kPaperNoSize) {
        app.prompter.Message(ListPrintNoPaperText(paper.PaperName));
        return;
    }
    std::unique_ptr<PrintOutput> out = PrinterOf(app).Open(
        app, QSizeF(paper.WidthMillimetres(), paper.HeightMillimetres()), QStringLiteral("一覧印刷"));
    if (!out)
        return;

    // Cleared before the run so a stop request left over from an earlier print does not end this
    // one at once.
    app.ops.PrintStopRequested = false;
    printing = true;
    PrintMsg msg(app, window);
    msg.show();
    // A second for the progress window to paint; the stop button works already.
    QEventLoop wait;
    // The wait ends after one second or as soon as the progress window is rejected, whichever
    // comes first.
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    QObject::connect(&msg, &QDialog::rejected, &wait, &QEventLoop::quit);
    wait.exec();
    window->setEnabled(false);
    BusyCursor busy;
    ListPrintHooks hooks;
    hooks.load = [&app, &archives](const ListPrintCell& cell) {
        LoadOptions lo;
        lo.archiveName = cell.archiveName;
        lo.extract = archives.extract;
        lo.workDir = app.settings.env.WorkDir;
        LoadedPicture pic = LoadPicture(cell.path, lo);
        ShowLoadNotices(app, pic);
        return pic;
    };
    // Called once per cell so the progress window keeps painting and handling input while the main
    // window is disabled.
    hooks.eachCell = [] { QCoreApplication::processEvents(); };
    const ListPrintResult r = PrintCatalogList(
        *out, o, paper, TwipsPerPixelX(), TwipsPerPixelY(), cells, app.ops.PrintStopRequested, hooks);
    msg.Done();
    window->setEnabled(true);
    printing = false;
    if (r.end == ListPrintEnd::PageFull) {
        app.prompter.Message(kListPrintPageFull);
    } else if (r.end == ListPrintEnd::OutputFailed) {
        QString title = QStringLiteral("printBmp err=20018");
        // The printer's own error text is appended only when it adds something; an empty
        // errorText, or one equal to the generic text, adds nothing.
        app.prompter.Message(PrinterErrorText()
                + (r.errorText.isEmpty() || r.errorText == PrinterErrorText() ? QString()
                                                                              : QStringLiteral("\n") + r.errorText),
            title, Icon::Exclamation);
    }
}

} // namespace nubo
