#pragma once
#include <QStringList>

class QTextStream;

namespace nubo {

// `weblist FOLDER [-o INDEXDIR] [--name PAGE] [--size WxH] [--jobs N]`: writes the page and
// thumbnails of a folder's pictures without a window, with the [HtmEdit] settings of the
// program folder for anything not given. Exit status 0, 1 (some pictures or the page
// failed) or 2 (bad arguments or a refused folder).
int WebListCommand(const QStringList& args, const QString& programDir, QTextStream& out, QTextStream& err);

} // namespace nubo
