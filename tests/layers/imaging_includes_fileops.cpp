// Must not compile: the imaging layer cannot see the file operations above it.
#include "fileops/fileengine.h"

int main() { return 0; }
