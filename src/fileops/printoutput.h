#pragma once
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <memory>

namespace nubo {

// One print job: a printer queue or a PDF file. Positions are device pixels from the corner of
// the printable area; twips per device pixel are 1440 / resolution.
class PrintOutput {
public:
    virtual ~PrintOutput() = default;

    // Opens the job on its first page; false when the output cannot start (ErrorText says why).
    virtual bool Begin() = 0;
    virtual QPainter& Painter() = 0;
    virtual bool NewPage() = 0;
    // Ends the job; true when every page reached the output.
    virtual bool Finish() = 0;
    // Cancels the job: nothing reaches the printer, no PDF file is left.
    virtual void Abort() = 0;
    virtual int ResolutionX() const = 0;
    virtual int ResolutionY() const = 0;
    virtual QString ErrorText() const = 0;
    // Where the output goes, for the user: the printer's name or the PDF file.
    virtual QString Destination() const = 0;

    double TwipsPerPixelX() const { return 1440.0 / ResolutionX(); }
    double TwipsPerPixelY() const { return 1440.0 / ResolutionY(); }
};

inline constexpr int kPdfResolution = 600;

// A PDF file of pages `pageMillimetres` at `dpi`, with no margins. The file is written beside
// `path` under a temporary name and takes its place only when the job finishes; a file it
// replaces goes to the trash first.
std::unique_ptr<PrintOutput> MakePdfOutput(const QString& path, const QSizeF& pageMillimetres, int dpi = kPdfResolution);

// The imaging component's render: the picture stretched into `target` (device pixels). A
// picture larger than the target is reduced first, so a page does not carry whole photos.
void RenderPicture(QPainter& painter, const QImage& picture, const QRect& target);

} // namespace nubo
