#pragma once
#include "fileops/printoutput.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace nubo {

class AppContext;

// The one printer of the program (high resolution; twips per device pixel = 1440 / resolution).
// With a printer queue installed jobs go there; without one, into a PDF file the user names.
class ProgramPrinter {
public:
    // queues false: never use the system's printer queues (tests print to PDF files only).
    explicit ProgramPrinter(bool queues = true);
    ~ProgramPrinter();

    QPrinter& Printer() { return *printer_; }
    // Whether jobs go to a printer queue (else to a PDF file).
    bool HasQueue() const;

    // PrinterSetup: the system's printer dialog on the printer. Cancelling changes nothing.
    // Without a queue there is nothing to set up: the user is told where printing goes.
    void Setup(AppContext& app, QWidget* owner);

    // A new job: on the queue, else on a PDF file of pages `pageMillimetres` chosen in a save
    // dialog (nullptr when cancelled). `name` names the job and proposes the file name.
    std::unique_ptr<PrintOutput> Open(AppContext& app, const QSizeF& pageMillimetres, const QString& name);

private:
    std::unique_ptr<QPrinter> printer_;
    bool queues_;
};

// One job on the program's printer: opened (a cancelled PDF file dialog gives -1), run by
// `print` under the hourglass, its failure told in a box titled `title`. 0 or the error.
int RunPrintJob(AppContext& app, const QSizeF& pageMillimetres, const QString& name, const QString& title,
    const std::function<int(PrintOutput&)>& print);

// The program's printer, made on first use.
ProgramPrinter& PrinterOf(AppContext& app);

// Texts of the PDF route.
inline const QString kPdfSaveTitle = QStringLiteral("プリンタがインストールされていないため、PDFファイルに印刷します");
inline const QString kPdfFilter = QStringLiteral("PDFﾌｧｲﾙ(*.pdf)|*.pdf");
inline const QString kNoPrinterSetup = QStringLiteral("プリンタがインストールされていません。印刷はPDFファイルに出力されます。");
// A printer that does not start: the imaging component's printer error.
QString PrinterErrorText();

} // namespace nubo
