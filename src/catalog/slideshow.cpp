/*
 * Runs a slideshow apart from any window: it reads and writes the show's options, sizes the
 * picture and the window, and steps through a list of pictures. SlideSource::Of builds the picture
 * lists from the catalog model, and one of them goes into a SlideShow. Start, Forward and Back
 * move its 1-based position and call the show callback. The SlideClock drives TimerTick, and the
 * close and openOptions callbacks hand control back to the window. Marks set with Tab are kept per
 * position and turned back into entries through SlideSource::MarkedEntries.
 */
#include "catalog/slideshow.h"

#include "catalog/catalogmodel.h"
#include "core/inistore.h"
#include "core/liststate.h"
#include "core/paths.h"
#include "imaging/loadpicture.h"

#include <QFileInfo>

#include <cmath>

namespace nubo {

namespace {
// Under the default rounding mode, halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives
// 4.
int whole(double v) { return int(std::nearbyint(v)); }
} // namespace

SlideShowOptions ReadSlideOptions(const IniStore& ini)
{
    SlideShowOptions o;
    SlideOptions& b = o.base;
    b.Slidechk = ini.ReadOn(keys::Slidechk);
    b.FlameChk1 = ini.ReadOn(keys::FlameChk1);
    b.FlameChk2 = ini.ReadOn(keys::FlameChk2);
    b.FlameChk3 = ini.ReadOn(keys::FlameChk3);
    // Stored values outside the accepted ranges are clamped; for example, a FlameTime of 90
    // becomes 60.
    b.FlameSize = qBound(0, int(ini.Read(keys::FlameSize)), 3);
    b.FlameTime = qBound(0, int(ini.Read(keys::FlameTime)), 60);
    b.SlideSelect = qBound(0, int(ini.Read(keys::SlideSelect)), 2);
    // Without stored values the slideshow window keeps the geometry it was designed with.
    o.ScreenLeft = int(ini.Read(keys::ScreenLeft, 1170));
    o.ScreenTop = int(ini.Read(keys::ScreenTop, 3495));
    o.ScreenWidth = int(ini.Read(keys::ScreenWidth, 5670));
    o.ScreenHeight = int(ini.Read(keys::ScreenHeight, 5085));
    return o;
}

// Unlike WriteSlideArea, this leaves ScreenLeft and ScreenTop alone. The result is whatever
// EndBatch reports.
bool WriteSlideOptions(IniStore& ini, const SlideShowOptions& o)
{
    const SlideOptions& b = o.base;
    ini.BeginBatch();
    ini.Write(keys::Slidechk, b.Slidechk);
    ini.Write(keys::FlameChk1, b.FlameChk1);
    ini.Write(keys::FlameChk2, b.FlameChk2);
    ini.Write(keys::FlameChk3, b.FlameChk3);
    ini.Write(keys::FlameSize, b.FlameSize);
    ini.Write(keys::FlameTime, b.FlameTime);
    ini.Write(keys::SlideSelect, b.SlideSelect);
    ini.Write(keys::ScreenWidth, o.ScreenWidth);
    ini.Write(keys::ScreenHeight, o.ScreenHeight);
    return ini.EndBatch();
}

bool WriteSlideArea(IniStore& ini, const QRect& t)
{
    ini.BeginBatch();
    ini.Write(keys::ScreenLeft, t.left());
    ini.Write(keys::ScreenTop, t.top());
    ini.Write(keys::ScreenWidth, t.width());
    ini.Write(keys::ScreenHeight, t.height());
    return ini.EndBatch();
}

QRect SlidePictureRect(int sizeRule, QSize client, QSize picture)
{
    int w = picture.width(), h = picture.height();
    const int cw = client.width(), ch = client.height();
    const bool larger = w > cw || h > ch;
    // x is the height the picture would have at the client's full width. If that fits, the width
    // binds; otherwise the height does. With client 800x600, a 1600x400 picture gives x 200, so
    // the result is 800x200 at (0,200). A 400x400 picture gives x 800, so the height binds and the
    // result is 600x600 at (100,0). Zero sizes are never scaled.
    if (w > 0 && h > 0 && (sizeRule == 3 || (sizeRule == 2 && larger))) {
        const double x = double(h) * cw / w;
        if (ch > x) {
            h = whole(x);
            w = cw;
        } else {
            w = whole(double(picture.width()) * ch / picture.height());
            h = ch;
        }
    }
    // A picture larger than the client that is not scaled gets negative offsets, so it is centred
    // and cropped on every side.
    return QRect((cw - w) / 2, (ch - h) / 2, w, h);
}

std::optional<QRect> SlideWindowArea(const SlideShowOptions& o)
{
    switch (o.base.FlameSize) {
    case 1:
        return std::nullopt;
    case 2:
    case 3:
        return QRect(o.ScreenLeft, o.ScreenTop, o.ScreenWidth, o.ScreenHeight);
    default:
        // Rule 0, and any other value, uses the built-in area whatever is stored.
        return QRect(1170, 3495, 5670, 5085);
    }
}

SlideShow::SlideShow(
    QList<SlidePicture> pictures, SlideOptions options, int startPosition, SlidePaging paging, SlideClock& clock)
    : pictures_(std::move(pictures)), o_(options), start_(startPosition), paging_(paging), clock_(clock)
{
    // Slot 0 is unused, so marks_ is indexed by the 1-based position directly.
    marks_.fill(false, pictures_.size() + 1);
}

const SlidePicture* SlideShow::Picture(int position) const
{
    return position >= 1 && position <= pictures_.size() ? &pictures_[position - 1] : nullptr;
}

bool SlideShow::selectedAt(int position) const
{
    const SlidePicture* p = Picture(position);
    return p && p->selected;
}

void SlideShow::RestartTimer()
{
    clock_.Stop();
    // FlameTime is in seconds. The clock runs only with timed advance on and a positive interval.
    if (o_.FlameChk3 && o_.FlameTime > 0)
        clock_.Start(o_.FlameTime * 1000);
}

void SlideShow::SetOptions(const SlideOptions& options)
{
    o_ = options;
    RestartTimer();
}

void SlideShow::display()
{
    if (show)
        show(position_);
}

void SlideShow::Start()
{
    // The position is set one before the start so that Forward lands on it. With SlideSelect 0,
    // Forward moves on to the first selected picture at or after it. A start of 0 or less begins
    // at the first picture.
    position_ = start_ > 0 ? start_ - 1 : 0;
    RestartTimer();
    Forward();
}

void SlideShow::Forward()
{
    backwards_ = false;
    int p = position_ + 1;
    if (o_.SlideSelect == 0)
        while (p <= LastPosition() && !selectedAt(p))
            ++p;
    // Past the end nothing is shown and the clock is left as it was. The position is pinned to the
    // last picture, which TimerTick takes as the end.
    if (p > LastPosition()) {
        position_ = LastPosition();
        return;
    }
    position_ = p;
    clock_.Stop();
    display();
    RestartTimer();
}

void SlideShow::Back()
{
    backwards_ = true;
    int p = qMax(1, position_ - 1);
    if (o_.SlideSelect == 0) {
        int q = p;
        while (q >= 1 && !selectedAt(q))
            --q;
        // When no selected picture lies before, the position stays and the current picture is
        // shown again.
        p = q >= 1 ? q : position_;
    }
    // For example, position 0 with nothing selected would leave p at 0; the show goes to 1
    // instead.
    position_ = qMax(1, p);
    clock_.Stop();
    display();
    RestartTimer();
}

void SlideShow::Key(SlideKey key)
{
    switch (key) {
    case SlideKey::Tab:
    case SlideKey::ShiftTab:
        // Tab marks the current position and Shift+Tab unmarks it. Slot 0 can be written while the
        // position is still 0, but MarkedPositions never reports it.
        if (position_ >= 0 && position_ < marks_.size())
            marks_[position_] = key == SlideKey::Tab;
        break;
    case SlideKey::Control:
        if (openOptions)
            openOptions();
        break;
    case SlideKey::Escape:
        if (close)
            close();
        break;
    case SlideKey::Space:
        if (o_.FlameChk1)
            Forward();
        // Space toggles the clock under timed advance. Because Forward restarts the clock, having
        // both options on makes Space step and then pause.
        if (o_.FlameChk3) {
            if (clock_.Active())
                clock_.Stop();
            else
                RestartTimer();
        }
        break;
    case SlideKey::Left:
    case SlideKey::Up:
        Back();
        break;
    case SlideKey::Right:
    case SlideKey::Down:
        Forward();
        break;
    case SlideKey::PageUp:
    case SlideKey::PageDown: {
        // The first picture of the next (PageUp) or previous (PageDown) catalog page.
        if (paging_.cellsPerPage <= 0)
            break;
        if (key == SlideKey::PageUp)
            paging_.page = qMin(paging_.page + 1, qMax(1, paging_.lastPage));
        else
            paging_.page = qMax(1, paging_.page - 1);
        // For example, cellsPerPage 20 and page 3 give position 40, so Forward shows 41. The cap
        // at LastPosition - 1 leaves Forward one picture to reach, and qMax covers an empty list.
        position_ = qMax(0, qMin(paging_.cellsPerPage * (paging_.page - 1), LastPosition() - 1));
        Forward();
        break;
    }
    case SlideKey::Other:
        break;
    }
}

void SlideShow::TimerTick()
{
    // The show ends when the timer would step past either end.
    if (backwards_) {
        // The timer keeps the direction of the last step, so after Back it runs backwards.
        if (position_ > 1)
            Back();
        else if (close)
            close();
    } else {
        if (position_ < LastPosition())
            Forward();
        else if (close)
            close();
    }
}

void SlideShow::ClickOnPicture(SlideButton button)
{
    if (button == SlideButton::Right) {
        // The right button steps back only when the show was given a start position above 0.
        if (start_ > 0)
            Back();
    } else if (o_.FlameChk2) {
        Forward();
    }
}

void SlideShow::ClickOutside(SlideButton button)
{
    if (button != SlideButton::Right) {
        if (close)
            close();
        return;
    }
    // The clock stays stopped behind the dialog until something restarts it, such as SetOptions.
    clock_.Stop();
    if (openOptions)
        openOptions();
}

void SlideShow::DoubleClickOnPicture()
{
    if (close)
        close();
}

SlideSource SlideSource::Of(const CatalogModel& model, const QString& folder, SlidePaging paging)
{
    SlideSource s;
    auto picture = [&](int entry) {
        const CatalogEntry& e = *model.Entry(entry);
        // Any non-zero selected value counts as selected. entry keeps the list index so that marks
        // can be mapped back.
        return SlidePicture { JoinPath(folder, e.name), e.archiveName, e.selected != 0, entry };
    };
    for (int p = 1; p <= model.cat.EntryCount; ++p)
        if (const int entry = model.EntryAt(p); entry >= 0)
            s.entries << picture(entry);
    for (int cell = 1; cell <= model.FilledCells; ++cell)
        if (const int entry = model.EntryOfCellIndex(cell); entry >= 0)
            s.cells << picture(entry);
    s.paging = paging;
    s.currentEntry = model.CurrentEntry;
    // StartPosition looks for the current picture only when CatalogMode is 0.
    s.viewMode = model.CatalogMode == 0;
    return s;
}

int SlideSource::StartPosition(int slideSelect) const
{
    const QList<SlidePicture>& pictures = For(slideSelect);
    // currentEntry is the list index plus 1; for example, 5 finds the picture whose entry is 4.
    for (int i = 0; viewMode && currentEntry > 0 && i < pictures.size(); ++i)
        if (pictures[i].entry == currentEntry - 1)
            return i + 1;
    return 1;
}

QList<int> SlideSource::MarkedEntries(int slideSelect, const QList<int>& positions) const
{
    const QList<SlidePicture>& pictures = For(slideSelect);
    QList<int> out;
    // Out-of-range positions are dropped. Repeated positions give repeated entries.
    for (int k : positions)
        if (k >= 1 && k <= pictures.size() && pictures[k - 1].entry >= 0)
            out << pictures[k - 1].entry;
    return out;
}

bool SlidePictureExists(const SlidePicture& p)
{
    // A member counts as present when its archive exists in the folder of the member's path.
    if (p.archiveName.isEmpty())
        return QFileInfo::exists(p.path);
    return QFileInfo::exists(JoinPath(DirectoryPart(p.path), p.archiveName));
}

QImage LoadSlidePicture(const SlidePicture& p, bool upright, const SlideExtract& extract, const QString& workDir)
{
    LoadOptions o;
    o.upright = upright;
    o.archiveName = p.archiveName;
    o.extract = extract;
    o.workDir = workDir;
    const LoadedPicture lp = LoadPicture(p.path, o);
    // A loader error and a placeholder both give a null image.
    return lp.error == 0 && !lp.placeholder ? lp.image : QImage();
}

QList<int> SlideShow::MarkedPositions() const
{
    QList<int> out;
    // Slot 0 is skipped, and the result comes out in ascending order.
    for (int i = 1; i < marks_.size(); ++i)
        if (marks_[i])
            out << i;
    return out;
}

} // namespace nubo
