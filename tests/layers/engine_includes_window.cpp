// Must not compile: engines link no widgets, so a window header is out of their reach.
#include "browser/ui/drvview.h"

int main() { return 0; }
