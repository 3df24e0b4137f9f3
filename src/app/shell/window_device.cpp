/*
 * Chooses between the GL device and the reference device, opens a main window to suit, and wires
 * the two together for the run. CreateWindowForDevice records the outcome in g_device, which
 * ConnectWindowDevice and WindowDevice then read, so it has to run first. DisconnectWindowDevice
 * takes the links down again but leaves g_device as it was.
 */
#include "app/shell/window_device.h"

#include <cstdio>
#include <string>

#include "app/shell/app_shell.h"
#include "app/shell/display_adapter.h"
#include "app/shell/play_options.h"
#include "app/shell/window_hooks.h"
#include "platform/gl/gl_device.h"
#include "platform/reference/present/window_presenter.h"
#include "platform/reference/reference.h"
#include "platform/window/gl_window_context.h"
#include "platform/window/main_window.h"
#include "render/display_device.h"

namespace {

// Shows the reference device's frames in the main window, scaled with the aspect kept.
D3DReference::WindowPresenter g_presenter;
DeviceKind g_device = DeviceKind::Reference;

void SayFallBack(const std::string& why) {
    fprintf(stderr, "tessaly: no %s context (%s); drawing with the reference device\n", D3DGl::ContextName(),
            why.c_str());
    fflush(stderr);
}

// The window with a current GL context, or -1 with the reason (the window is closed again).
int CreateGlWindow(bool vsync, std::string* why) {
    // Requested before the window is created, because SDL reads the GL attributes at that moment;
    // setting them later would not change an existing window.
    GlWindowContext::RequestAttributes();
    if (MainWindow::Create("", MainWindowProcedure) != 0) {
        *why = "no OpenGL window";
    } else if (GlWindowContext::Create(MainWindow::Handle(), vsync, why) == 0) {
        return 0;
    } else {
        MainWindow::Close();
        // The window's Create message stored its handle through SetMainWindow, so the handle of
        // the closed window has to be cleared here.
        SetMainWindow(nullptr);
    }
    // Both failures come through here, so the plain window made next does not inherit the GL
    // attributes.
    GlWindowContext::ResetAttributes();
    return -1;
}

}  // namespace

int CreateWindowForDevice(const PlayOptions& options) {
    // With no device given GL is tried and may fall back; an explicit request for the reference
    // device skips the attempt and prints no message.
    const bool wantsGl = !options.deviceGiven || options.device == DeviceKind::Gl;
    g_device = DeviceKind::Reference;
    if (wantsGl) {
        std::string why;
        if (!IsDeviceAvailable(DeviceKind::Gl)) {
            why = "this tessaly was built without the GL device";
        } else if (CreateGlWindow(!options.noVsync, &why) == 0) {
            g_device = DeviceKind::Gl;
            return 0;
        }
        SayFallBack(why);
    }
    return MainWindow::Create("", MainWindowProcedure);
}

void ConnectWindowDevice(const PlayOptions& options) {
    DescribeDisplayAdapter();
    // --size fixes the drawing size, scaled to the window; otherwise the window's pixels are drawn.
    DisplayDevice::SetDrawingSize(options.hasSize ? static_cast<uint32_t>(options.width) : 0,
                                  options.hasSize ? static_cast<uint32_t>(options.height) : 0);
    DisplayDevice::SetStretch(options.stretch);
    if (g_device == DeviceKind::Gl) {
        D3DGl::WindowContext context;
        // The window handle is handed over beside the callbacks, so the GL device can swap and
        // measure without knowing the window code.
        context.user = MainWindow::Handle();
        context.swap = GlWindowContext::Swap;
        context.drawableSize = GlWindowContext::DrawableSize;
        context.getProcAddress = GlWindowContext::ProcAddress;
        D3DGl::UseWindowContext(context);
    } else {
        g_presenter.SetStretch(options.stretch);
        g_presenter.SetPacing(VerticalSync());
        g_presenter.SetWindow(static_cast<SDL_Window*>(MainWindow::Handle()));
        D3DReference::SetClientSizeQuery(D3DReference::WindowPresenter::ClientSize);
        D3DReference::SetPresenter(&g_presenter);
    }
    ChooseDevice(g_device);
    DisplayDevice::SetWindow(MainDisplayWindow());
}

void DisconnectWindowDevice() {
    // Runs the same steps whichever device was used. The display lets go of the window first, the
    // presenter is detached before its own window is cleared, and the GL context goes last.
    DisplayDevice::SetWindow(nullptr);
    DisplayDevice::SetDrawingSize(0, 0);
    DisplayDevice::SetStretch(false);
    ForgetDisplayAdapter();
    ChooseDevice(DeviceKind::Reference);
    D3DReference::SetPresenter(nullptr);
    D3DReference::SetClientSizeQuery(nullptr);
    g_presenter.SetWindow(nullptr);
    GlWindowContext::Destroy();
}

DeviceKind WindowDevice() { return g_device; }
