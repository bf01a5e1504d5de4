#pragma once
// The web picture list generator's engine: the list of pictures, where the page and its
// thumbnails go, the thumbnails themselves (made on every core) and the page file.
#include "core/settings.h"
#include "core/textfile.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QThreadPool;

namespace nubo {

// One picture of the list (`WebPictureList`). Names are kept whole and as spelled.
struct WebPictureEntry {
    int Number = 0; // 1-based position among the folder's pictures
    QString FileName; // without folder
    QString Folder; // the folder of the picture
};

// Every picture file of a folder in the order the folder lists them (archives left out).
QList<WebPictureEntry> ListFolderPictures(const QString& folder, bool lhaDisp);
// The pictures among named rows of a folder: all rows, or only the selected ones when any is
// selected; Number counts the row among the picture rows. *pictureRows receives that count.
QList<WebPictureEntry> PicturesOfRows(const QString& folder, const QStringList& names, const QList<bool>& selected,
    const std::function<bool(const QString& path)>& isPicture, int* pictureRows = nullptr);

// The page name up to its first "." (empty without one).
QString PageBaseName(const QString& pageName);
// A page name that stays inside the picture folder: not empty, no "/", not "." or "..".
bool IsPlainPageName(const QString& pageName);

// Where a page and its thumbnails go. Folders are absolute and without a trailing "/".
struct WebListPlace {
    QString pictureFolder;
    QString indexFolder; // IndexDir: relative to the picture folder, or a full path
    QString thumbFolder; // indexFolder + "/" + the page's base name (indexFolder when empty)
    QString linkPrefix; // the thumbnail folder as seen from the page, encoded, ending in "/"
};
WebListPlace PlanWebList(const QString& pictureFolder, const HtmEditSettings& settings, const QString& pageName);
// Empty when thumbnails may be written to and cleared from the place; else the message that
// refuses it: an index folder that is empty, ".", the picture folder or one that holds it, or
// a protected folder.
QString CheckWebListPlace(const WebListPlace& place, const QString& indexDirSetting, const QString& programDir);
// Makes the index and thumbnail folders; 0 or an error number.
int MakeWebListFolders(const WebListPlace& place);

// The names a page refers to inside its thumbnail folder.
QStringList ThumbnailNamesOfPage(const QString& pagePath, const WebListPlace& place);
// Deletes for good the thumbnails the generator wrote: among `names`, the regular files of the
// folder (links are not followed) that hold JPEG data. Returns how many were deleted.
int ClearThumbnails(const QString& thumbFolder, const QStringList& names);
// Removes the thumbnail folder when it is empty (never anything else).
void RemoveThumbFolderIfEmpty(const WebListPlace& place);

// A picture of W0 x H0 fitted into a box: the box's width and the height that keeps the
// proportions when that fits, else the box's height and the matching width.
QSize FitWebThumbnail(QSize picture, QSize box);

// One thumbnail: the canvas of panel size (grey, the picture fitted and centred) as JPEG data.
struct WebThumb {
    int index = -1;
    QString name;
    int format = 0; // of the picture; 0 when not recognised
    bool linked = false; // a browser shows the picture's format: the cell links to it
    int loadError = 0; // the picture could not be read: the canvas is plain grey
    int notice = 0; // 1: a GIF, 2: a Photoshop file with transparency (not shown)
    QImage small; // the fitted picture (preview)
    QByteArray jpeg;
    int saveError = 0; // imaging or file error of making or writing the thumbnail
    bool saved = false;
};
WebThumb MakeWebThumbnail(const QString& pictureFolder, const QString& name, QSize panel);
// Writes a thumbnail under the picture's name into the folder. A name that would leave the
// folder, and a name held by a link or anything but a regular file, are refused.
int SaveWebThumbnail(const QString& thumbFolder, const QString& name, const QByteArray& jpeg);

// Makes the thumbnails of a list on several threads, a bounded distance ahead of the one
// taking them in order.
class WebThumbQueue {
public:
    // threads 0: one per core.
    WebThumbQueue(QString pictureFolder, QStringList names, QSize panel, QString thumbFolder, int threads = 0);
    ~WebThumbQueue();
    WebThumbQueue(const WebThumbQueue&) = delete;
    WebThumbQueue& operator=(const WebThumbQueue&) = delete;

    // While on, workers also write each thumbnail file.
    void SetAutoSave(bool on) { autoSave_ = on; }
    // Thumbnail i (taken in order, from 0): true with *out when it is ready within waitMs.
    bool Take(int i, WebThumb* out, int waitMs);
    // No further picture is started; returns once the workers have ended and the thumbnails
    // written ahead but never taken are removed again.
    void Stop();
    int Count() const { return int(names_.size()); }

private:
    void work();
    QString folder_, thumbFolder_;
    QStringList names_;
    QSize panel_;
    std::atomic<bool> autoSave_ { true };
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<int, WebThumb> ready_;
    int next_ = 0, taken_ = 0, window_ = 8;
    bool stop_ = false;
    std::unique_ptr<QThreadPool> pool_;
};

// The page file, written line by line into a new file that takes the page's place only when
// complete: a failed write leaves the earlier page as it was.
class WebPageWriter {
public:
    explicit WebPageWriter(const QString& pagePath, FileWriter writer = FileWriter::System());
    ~WebPageWriter();
    // Starts the new file with the header; 0 or an error number.
    int Open();
    int AddCell(const QString& cell);
    // The footer, then the new page in place; 0 or an error number.
    int Finish();
    void Abandon();
    QString ErrorText() const { return errorText_; }

private:
    int writeLine(const QString& line);
    std::unique_ptr<ReplacementFile> file_;
    FileWriter writer_;
    QString errorText_;
    int error_ = 0;
};

// A whole page without questions (the command line, benchmarks): every picture, thumbnails on
// `threads` threads (0: one per core).
struct WebListResult {
    int made = 0;
    int pageError = 0; // the page could not be written: nothing replaced it
    QString pageErrorText;
    QStringList failures; // "name: message" for thumbnails that could not be made or written
    bool stopped = false;
};
WebListResult WriteWebList(const WebListPlace& place, const QString& pageName, const QStringList& names, QSize panel,
    int threads = 0, const std::atomic<bool>* stop = nullptr,
    const std::function<void(int done, int total)>& progress = {}, const FileWriter& writer = FileWriter::System());

// The message shown when a thumbnail could not be made or written, and its title.
QString WebThumbErrorText(int error, const QString& name, bool saving);
inline QString WebThumbErrorTitle() { return QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙのpanelPicMakeｴﾗｰ"); }

} // namespace nubo
