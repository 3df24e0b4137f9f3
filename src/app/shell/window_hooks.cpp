/*
 * Lets the display device read and change the main window through the DisplayWindow interface,
 * passing each call on to MainWindow. The adapter keeps no state of its own, so one shared object
 * is enough.
 */
#include "app/shell/window_hooks.h"

#include "platform/window/main_window.h"
#include "render/display_window.h"

namespace {

class MainWindowHooks final : public DisplayWindow {
public:
    uint32_t GetStyle() override { return MainWindow::GetStyle(); }
    void SetStyle(uint32_t style) override { MainWindow::SetStyle(style); }
    void GetWindowRect(RECT* rect) override {
        int x = 0, y = 0, width = 0, height = 0;
        // MainWindow gives a position and a size, but RECT holds edges: a 640 x 480 frame at 100,
        // 50 becomes 100, 50, 740, 530.
        MainWindow::GetFrame(&x, &y, &width, &height);
        *rect = RECT{x, y, x + width, y + height};
    }
    void GetClientRect(RECT* rect) override {
        int width = 0, height = 0;
        MainWindow::GetClientSize(&width, &height);
        *rect = RECT{0, 0, width, height};
    }
    void GetScreenSize(int32_t* width, int32_t* height) override {
        int w = 0, h = 0;
        MainWindow::GetScreenSize(&w, &h);
        *width = w;
        *height = h;
    }
    void SetPosition(WindowOrder order, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint32_t flags) override {
        (void)flags;
        MainWindow::SetFrame(x, y, width, height, order == WindowOrder::Topmost);
    }
    void Redraw() override { MainWindow::Redraw(); }
};

MainWindowHooks g_hooks;

}  // namespace

// Points to a static object, so the caller must not delete it.
DisplayWindow* MainDisplayWindow() { return &g_hooks; }
