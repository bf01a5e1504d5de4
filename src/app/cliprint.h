#pragma once
#include <QStringList>
#include <QTextStream>

namespace nubo::cli {

// print-list FOLDER --pdf OUT.pdf [--names]
int PrintList(const QStringList& args, QTextStream& out, QTextStream& err);

// print-album ALBUM --pdf OUT.pdf [--origin LEFT,TOP] (millimetres)
int PrintAlbum(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace nubo::cli
