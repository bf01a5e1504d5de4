// Must not compile: the core layer cannot see the subsystems above it.
#include "browser/mask.h"

int main() { return 0; }
