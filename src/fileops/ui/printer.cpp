/*
 * Sends the program's print jobs either to the system printer queue or to a PDF file.
 * ProgramPrinter owns one QPrinter, which keeps the settings Setup writes from job to job. Open
 * picks the route anew on each call, wrapping the queue in a QueueOutput or asking the user for a
 * PDF path. RunPrintJob opens an output, runs the caller's drawing under a busy cursor and reports
 * a non-zero result in a message box. PrinterOf makes the shared printer on first use and keeps it
 * in the AppContext.
 */
#include "fileops/ui/printer.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/ui/dialogbase.h"
#include "imaging/imagingerrors.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace nubo {

namespace {

// A job on the printer queue.
class QueueOutput : public PrintOutput {
public:
    QueueOutput(QPrinter& printer, const QString& name) : printer_(printer), name_(name) {}
    // A job dropped before Finish is aborted on the queue. After Finish or Abort, open_ is false
    // and this call does nothing.
    ~QueueOutput() override { Abort(); }

    bool Begin() override
    {
        printer_.setDocName(name_);
        if (!painter_.begin(&printer_))
            return false;
        open_ = true;
        return true;
    }
    QPainter& Painter() override { return painter_; }
    bool NewPage() override { return open_ && printer_.newPage(); }
    bool Finish() override
    {
        if (!open_)
            return false;
        open_ = false;
        // Success needs both the painter to end and the printer to be out of its Error state.
        // open_ is cleared first, so the destructor does not abort a job whose Finish failed.
        return painter_.end() && printer_.printerState() != QPrinter::Error;
    }
    void Abort() override
    {
        if (!open_)
            return;
        open_ = false;
        printer_.abort();
        painter_.end();
    }
    int ResolutionX() const override { return printer_.resolution(); }
    int ResolutionY() const override { return printer_.resolution(); }
    // Always the same fixed printer error text, whatever went wrong.
    QString ErrorText() const override { return PrinterErrorText(); }
    QString Destination() const override { return printer_.printerName(); }

private:
    QPrinter& printer_;
    QString name_;
    QPainter painter_;
    bool open_ = false;
};

} // namespace

QString PrinterErrorText() { return ImagingErrorMessage(20018); }

ProgramPrinter::ProgramPrinter(bool queues) : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), queues_(queues)
{
}

ProgramPrinter::~ProgramPrinter() = default;

bool ProgramPrinter::HasQueue() const
{
    // Checked on every call, so the route follows the printers installed at that moment. With
    // queues_ false it is always the PDF route.
    return queues_ && !QPrinterInfo::availablePrinterNames().isEmpty();
}

void ProgramPrinter::Setup(AppContext& app, QWidget* owner)
{
    if (!HasQueue()) {
        app.prompter.Message(kNoPrinterSetup, QString(), Icon::Information);
        return;
    }
    // The dialog works on a copy of the settings: cancelling changes nothing.
    QPrinter trial(QPrinter::HighResolution);
    trial.setPrinterName(printer_->printerName());
    trial.setPageLayout(printer_->pageLayout());
    trial.setCopyCount(printer_->copyCount());
    QPrintDialog dialog(&trial, owner);
    dialog.setWindowTitle(QStringLiteral("ﾌﾟﾘﾝﾀ設定"));
    // No optional dialog features are offered.
    dialog.setOptions({});
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    printer_->setPrinterName(trial.printerName());
    printer_->setPageLayout(trial.pageLayout());
    printer_->setCopyCount(trial.copyCount());
}

std::unique_ptr<PrintOutput> ProgramPrinter::Open(AppContext& app, const QSizeF& pageMillimetres, const QString& name)
{
    // The page size is used only by the PDF route. The queue job uses the printer's own page
    // layout, and the returned output holds a reference to printer_.
    if (HasQueue())
        return std::make_unique<QueueOutput>(*printer_, name);
    FileDialogRequest request;
    request.title = kPdfSaveTitle;
    request.folder = app.core.WindowsDir;
    // An empty name proposes "nubo.pdf".
    request.fileName = (name.isEmpty() ? QStringLiteral("nubo") : name) + QStringLiteral(".pdf");
    request.filter = kPdfFilter;
    const auto chosen = app.prompter.SaveFile(request);
    // A cancelled dialog or an empty path gives no output, which RunPrintJob turns into -1.
    if (!chosen || chosen->path.isEmpty())
        return nullptr;
    return MakePdfOutput(chosen->path, pageMillimetres);
}

int RunPrintJob(AppContext& app, const QSizeF& pageMillimetres, const QString& name, const QString& title,
    const std::function<int(PrintOutput&)>& print)
{
    std::unique_ptr<PrintOutput> out = PrinterOf(app).Open(app, pageMillimetres, name);
    if (!out)
        return -1;
    int rc;
    {
        BusyCursor busy;
        rc = print(*out);
    }
    if (rc != 0) {
        QString text = ImagingErrorMessage(rc);
        // The output's own text is added only when it differs, so a failure whose message matches
        // the printer error is not shown twice.
        if (!out->ErrorText().isEmpty() && out->ErrorText() != text)
            text += QLatin1Char('\n') + out->ErrorText();
        app.prompter.Message(text, title, Icon::Exclamation);
    }
    return rc;
}

ProgramPrinter& PrinterOf(AppContext& app)
{
    // Made with queues enabled. Every later call returns the same printer.
    if (!app.printer)
        app.printer = std::make_shared<ProgramPrinter>();
    return *app.printer;
}

} // namespace nubo
