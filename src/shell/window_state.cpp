/*
 * Each accessor builds its one shared instance on first call.
 */
#include "shell/window_state.h"

WindowState& windowState() {
    static WindowState state;
    return state;
}

RunMode& runMode() {
    static RunMode mode;
    return mode;
}
