/*
 * Defines the imaging log category that its header declares.
 */
#include "imaging/imaginglog.h"

namespace nubo {

// Only warnings and above are on by default.
Q_LOGGING_CATEGORY(lcImaging, "nubo.imaging", QtWarningMsg)

} // namespace nubo
