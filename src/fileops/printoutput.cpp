/*
 * Produces print output as a PDF file. PdfOutput draws pages with a QPainter into a PDF held in
 * memory and writes the whole buffer over the target path only in Finish, so an aborted job leaves
 * any existing file as it was. Calls go Begin, then drawing on Painter with NewPage between pages,
 * then Finish or Abort; the destructor aborts a job that was begun but not finished. RenderPicture
 * fills a rectangle with an image.
 */
#include "fileops/printoutput.h"

#include "core/filenames.h"
#include "core/paths.h"
#include "core/textfile.h"
#include "fileops/safecopy.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo {

namespace {

class PdfOutput : public PrintOutput {
public:
    PdfOutput(const QString& path, const QSizeF& mm, int dpi) : path_(path), mm_(mm), dpi_(dpi) {}
    ~PdfOutput() override { Abort(); }

    bool Begin() override
    {
        // The pages are kept in memory (pictures go in at device size) and the file written whole.
        const QByteArray folder = NativeName(DirectoryPart(path_).isEmpty() ? QStringLiteral(".") : DirectoryPart(path_));
        // Checking that the folder is writable up front reports the failure before any page is
        // drawn, not after the whole document has been built in memory.
        if (::access(folder.constData(), W_OK) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        buffer_.open(QIODevice::WriteOnly);
        writer_ = std::make_unique<QPdfWriter>(&buffer_);
        writer_->setCreator(QStringLiteral("nubo"));
        writer_->setResolution(dpi_);
        writer_->setPageLayout(QPageLayout(QPageSize(mm_, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
        // Dropping the writer on failure makes NewPage, Finish and Abort treat the job as never
        // begun.
        if (!painter_.begin(writer_.get())) {
            error_ = QStringLiteral("PDF writer did not start");
            writer_.reset();
            return false;
        }
        return true;
    }
    QPainter& Painter() override { return painter_; }
    bool NewPage() override { return writer_ && writer_->newPage(); }
    bool Finish() override
    {
        if (!writer_)
            return false;
        // Ending the painter before dropping the writer closes the last page, so buffer_ holds the
        // complete document only after these two steps.
        painter_.end();
        writer_.reset();
        struct stat st;
        // Only an existing regular file goes to the trash first; a failed trash move is ignored
        // because the write below replaces the contents anyway.
        if (::stat(NativeName(path_).constData(), &st) == 0 && S_ISREG(st.st_mode))
            (void)DeleteToTrash(path_); // the overwrite was confirmed; the old file stays in the trash when it can
        QString error;
        if (ReplaceFileContents(path_, buffer_.data(), FileWriter::System(), &error) != 0) {
            error_ = error;
            buffer_.close();
            return false;
        }
        buffer_.close();
        return true;
    }
    void Abort() override
    {
        if (!writer_)
            return;
        painter_.end();
        writer_.reset();
        buffer_.close();
        // Emptying the buffer frees the pages held in memory.
        buffer_.setData(QByteArray());
    }
    int ResolutionX() const override { return dpi_; }
    int ResolutionY() const override { return dpi_; }
    QString ErrorText() const override { return error_; }
    QString Destination() const override { return DisplayName(path_); }

private:
    QString path_;
    QSizeF mm_;
    int dpi_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    QString error_;
};

} // namespace

std::unique_ptr<PrintOutput> MakePdfOutput(const QString& path, const QSizeF& pageMillimetres, int dpi)
{
    return std::make_unique<PdfOutput>(path, pageMillimetres, dpi);
}

void RenderPicture(QPainter& painter, const QImage& picture, const QRect& target)
{
    if (picture.isNull() || target.width() <= 0 || target.height() <= 0)
        return;
    // Both branches fill the whole target. For example, a 2000x1500 picture in a 1000x800 target
    // is first scaled smoothly to 1000x800. A 2000x600 picture is not taller than the target, so
    // drawImage stretches it into the rectangle directly.
    if (picture.width() > target.width() && picture.height() > target.height()) {
        painter.drawImage(target.topLeft(),
            picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        return;
    }
    painter.drawImage(target, picture);
}

} // namespace nubo
