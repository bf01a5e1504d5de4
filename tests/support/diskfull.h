#pragma once
#include "core/textfile.h"

namespace nubo::test {

// A writer that lets the first `budget` bytes through and then reports a full disk.
FileWriter DiskFullAfter(qint64 budget);

} // namespace nubo::test
