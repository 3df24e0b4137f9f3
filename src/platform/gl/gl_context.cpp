#include "platform/gl/gl_context.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>


namespace D3DGl {
namespace {

struct ContextState {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    bool ready = false;
    bool window = false;
    WindowContext windowContext;
};

ContextState& State() {
    static ContextState state;
    return state;
}

void* EglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    CloseHeadlessContext();
    return false;
}

}  // namespace

bool IsEs() {
#if defined(TESSALY_GL_ES)
    return true;
#else
    return false;
#endif
}

bool OpenHeadlessContext(std::string* error) {
    ContextState& s = State();
    if (s.ready && !s.window) return true;
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Fail(error, "EGL has no eglGetPlatformDisplayEXT");
    s.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, nullptr, nullptr)) {
        s.display = EGL_NO_DISPLAY;
        return Fail(error, "no surfaceless EGL display (Mesa's EGL_PLATFORM_SURFACELESS_MESA)");
    }
    if (!eglBindAPI(IsEs() ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return Fail(error, "EGL cannot bind the OpenGL API");
    const EGLint desktopAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    s.context = eglCreateContext(s.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                 IsEs() ? esAttributes : desktopAttributes);
    if (s.context == EGL_NO_CONTEXT) {
        return Fail(error, IsEs() ? "EGL cannot make an OpenGL ES 3.0 context" : "EGL cannot make an OpenGL 3.3 core context");
    }
    if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        return Fail(error, "EGL cannot make a context current without a surface");
    }
    const char* missing = nullptr;
    if (!LoadGlFunctions(EglProc, &Gl(), &missing)) {
        if (error) *error = std::string("the OpenGL context lacks ") + (missing ? missing : "an entry point");
        CloseHeadlessContext();
        return false;
    }
    s.ready = true;
    s.window = false;
    return true;
}

void CloseHeadlessContext() {
    ContextState& s = State();
    if (s.window) return;
    if (s.display != EGL_NO_DISPLAY) {
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
        eglTerminate(s.display);
    }
    s.display = EGL_NO_DISPLAY;
    s.context = EGL_NO_CONTEXT;
    s.ready = false;
    Gl() = GlFunctions{};
}

void UseWindowContext(const WindowContext& context) {
    ContextState& s = State();
    CloseHeadlessContext();
    s.windowContext = context;
    s.window = true;
    const char* missing = nullptr;
    s.ready = context.getProcAddress && LoadGlFunctions(context.getProcAddress, &Gl(), &missing);
}

bool HasContext() { return State().ready; }

const WindowContext* CurrentWindow() {
    const ContextState& s = State();
    return s.window ? &s.windowContext : nullptr;
}

}  // namespace D3DGl
