#include "shell/window_proc.h"

#include "render/render_scale.h"
#include "shell/display.h"
#include "shell/window_state.h"

WindowProcResult windowProc(const platform::WindowEvent& event) {
    WindowState& ws = windowState();
    switch (event.type) {
        case platform::WindowEventType::Quit:
            return WindowProcResult::Quit;
        case platform::WindowEventType::Minimised:
            ws.active = false;
            break;
        case platform::WindowEventType::Restored:
            ws.active = true;
            break;
        case platform::WindowEventType::KeyDown:
            if (event.key >= 0 && event.key < 256) ws.keys[event.key] = true;
            if (event.key == platform::kKeyEscape) ws.escapeWentDown = true;
            if (event.key >= 0 && ws.keysWentDown.size() < 64) ws.keysWentDown.push_back(event.key);
            break;
        case platform::WindowEventType::KeyUp:
            if (event.key >= 0 && event.key < 256) ws.keys[event.key] = false;
            break;
        case platform::WindowEventType::Resized:
            // The picture keeps its size here; the frame loop redraws it at the window's size
            // when it follows the window, and the presentation fits it to the window.
            resizeView(renderScale().pictureWidth, renderScale().pictureHeight);
            break;
        case platform::WindowEventType::None:
            break;
    }
    return WindowProcResult::Handled;
}
