// MemoryDropFileIo is defined in its header so that test programs which do not link the
// support library (dropfile_tests) can use it too.
#include "support/memory_drop_file_io.h"
