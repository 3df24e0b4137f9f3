#include "platform/gl/gl_context.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#include <emscripten/html5.h>
#else
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif


namespace D3DGl {
namespace {

struct ContextState {
#if defined(__EMSCRIPTEN__)
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webgl = 0;
#else
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
#endif
    bool ready = false;
    bool window = false;
    bool lostForTest = false;
    WindowContext windowContext;
};

ContextState& State() {
    static ContextState state;
    return state;
}

#if defined(__EMSCRIPTEN__)
void* WebGlProc(const char* name) { return emscripten_webgl_get_proc_address(name); }
#else
void* EglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
#endif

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

#if defined(__EMSCRIPTEN__)
// In the page there is no surfaceless context: a WebGL 2 context on the page's canvas stands in,
// drawn through framebuffer objects as headless, its default framebuffer never shown.
bool OpenHeadlessContext(std::string* error) {
    ContextState& s = State();
    if (s.ready && !s.window) return true;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    s.webgl = emscripten_webgl_create_context("#canvas", &attributes);
    if (s.webgl <= 0) {
        s.webgl = 0;
        return Fail(error, "the browser cannot make a WebGL 2 context");
    }
    if (emscripten_webgl_make_context_current(s.webgl) != EMSCRIPTEN_RESULT_SUCCESS) {
        return Fail(error, "the browser cannot make its WebGL 2 context current");
    }
    const char* missing = nullptr;
    if (!LoadGlFunctions(WebGlProc, &Gl(), &missing)) {
        if (error) *error = std::string("the WebGL 2 context lacks ") + (missing ? missing : "an entry point");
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
    if (s.webgl) {
        emscripten_webgl_make_context_current(0);
        emscripten_webgl_destroy_context(s.webgl);
    }
    s.webgl = 0;
    s.ready = false;
    Gl() = GlFunctions{};
}
#else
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

#endif

void UseWindowContext(const WindowContext& context) {
    ContextState& s = State();
    CloseHeadlessContext();
    s.windowContext = context;
    s.window = true;
    const char* missing = nullptr;
    s.ready = context.getProcAddress && LoadGlFunctions(context.getProcAddress, &Gl(), &missing);
#if defined(__EMSCRIPTEN__)
    // The page keeps a lost canvas restorable only for this device: it remakes what it drew with.
    if (s.ready) {
        EM_ASM({ Module["restorableDisplay"] = true; });
    }
#endif
}

void NoteFramePresented() {
#if defined(__EMSCRIPTEN__)
    EM_ASM({
        if (Module["onFramePresented"]) Module["onFramePresented"]();
    });
#endif
}

bool HasContext() { return State().ready; }

const char* ContextName() {
#if defined(__EMSCRIPTEN__)
    return "WebGL 2";
#else
    return "OpenGL 3.3";
#endif
}

bool ContextLost() {
    const ContextState& s = State();
    if (s.lostForTest) return true;
    if (!s.ready) return false;
#if defined(__EMSCRIPTEN__)
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE current = emscripten_webgl_get_current_context();
    return current > 0 && emscripten_is_webgl_context_lost(current);
#else
    GlFunctions& gl = Gl();
    GetGraphicsResetStatusFn status = gl.GetGraphicsResetStatus ? gl.GetGraphicsResetStatus : gl.GetGraphicsResetStatusKHR;
    return status && status() != kGlNoError;
#endif
}

void SetContextLostForTest(bool lost) { State().lostForTest = lost; }

const WindowContext* CurrentWindow() {
    const ContextState& s = State();
    return s.window ? &s.windowContext : nullptr;
}

}  // namespace D3DGl
