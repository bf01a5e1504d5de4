// Must not compile: the shared windows of the core are out of an engine's reach as well.
#include "core/ui/qtprompter.h"

int main() { return 0; }
