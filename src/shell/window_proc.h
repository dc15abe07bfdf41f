#pragma once
// The show's handling of window events: the active flag, the key table, quit and resize.

#include "platform/window.h"

enum class WindowProcResult { Handled, Quit };

WindowProcResult windowProc(const platform::WindowEvent& event);
