#pragma once
#include <QLoggingCategory>

namespace nubo {

// Diagnostics of the imaging layer ("nubo.imaging"); off unless asked for with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcImaging)

} // namespace nubo
