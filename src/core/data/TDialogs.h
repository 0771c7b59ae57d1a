#pragma once

// The dialogs and the exceptions moved to core/base, which every layer may
// use; this name stays for the callers outside the core until they include
// core/base/TDialogs.h themselves.
#include "core/base/TDialogs.h"
