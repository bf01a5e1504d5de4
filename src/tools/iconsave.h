#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

class QTextStream;

namespace nubo {

// Writes a picture as a 24-bit Windows bitmap through a complete new file; a file of that
// name goes to the trash first. Returns 0 or an error number.
int SaveIconBitmap(const QString& path, const QImage& image);

// nubo-cli icons FILE [-o DIR]: every icon of FILE as a 32 x 32 bitmap over grey 192, named
// by FILE's name before its first dot and the icon's number. Returns the exit code.
int IconsCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace nubo
