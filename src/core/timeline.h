#pragma once

namespace nubo {

// With NUBO_TIMELINE set, writes "nubo-timeline <ms since the epoch> <what> [n]" to stderr, so a
// launch benchmark can see when the windows and the thumbnails came; otherwise does nothing.
void Milestone(const char* what, int n = -1);

} // namespace nubo
