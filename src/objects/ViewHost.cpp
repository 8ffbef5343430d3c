#include "objects/ViewHost.h"

// Out of line so the interface's type information lives in one object file.
CViewHost::~CViewHost() = default;
