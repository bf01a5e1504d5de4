#pragma once
#include <QByteArray>
#include <QImage>

namespace nubo {

// Renders the first page of an EPS (plain or with a binary header) at dpi in a separate
// Ghostscript process, run without a shell, in its safe mode, with CPU-time and memory limits
// and a timeout, so a hostile file cannot hold or break this program. 0, 20001 (limits),
// 20007 (nothing rendered) or 20016 (no Ghostscript).
[[nodiscard]] int RenderEps(const QByteArray& data, int dpi, QImage* out);

} // namespace nubo
