#include "platform/gl/gl_context.h"

#include <cstring>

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
    bool reportsResets = false;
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

#if !defined(__EMSCRIPTEN__)
// Desktop 3.3 core or ES 3.0, then extra (attribute, value) pairs up to EGL_NONE.
EGLContext CreateContext(EGLDisplay display, const EGLint* extra) {
    constexpr size_t kMaxAttributes = 16;
    EGLint attributes[kMaxAttributes * 2 + 1];
    size_t n = 0;
    const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint es[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    for (const EGLint* a = IsEs() ? es : desktop; *a != EGL_NONE; ++a) attributes[n++] = *a;
    for (const EGLint* a = extra; a && *a != EGL_NONE && n + 2 <= kMaxAttributes * 2; a += 2) {
        attributes[n++] = a[0];
        attributes[n++] = a[1];
    }
    attributes[n] = EGL_NONE;
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

bool HasExtension(EGLDisplay display, const char* name) {
    const char* list = eglQueryString(display, EGL_EXTENSIONS);
    const size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

// A context that is lost when the driver resets the GPU, so that the reset status query reports
// the reset (a context without it never hears of one). Each way of asking the display knows is
// tried in turn; EGL_NO_CONTEXT when the display refuses them all.
EGLContext CreateRobustContext(EGLDisplay display, EGLint eglMajor, EGLint eglMinor) {
    // EGL 1.5 (and EGL_KHR_create_context) carry the desktop attributes; the EXT extension
    // names them for OpenGL ES, and some displays take it for desktop contexts too.
    const bool core15 = eglMajor > 1 || (eglMajor == 1 && eglMinor >= 5);
    if (!IsEs() && core15) {
        const EGLint robust[] = {EGL_CONTEXT_OPENGL_ROBUST_ACCESS, EGL_TRUE,
                                 EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET, EGL_NONE};
        const EGLContext context = CreateContext(display, robust);
        if (context != EGL_NO_CONTEXT) return context;
    } else if (!IsEs() && HasExtension(display, "EGL_KHR_create_context")) {
        const EGLint robust[] = {EGL_CONTEXT_FLAGS_KHR, EGL_CONTEXT_OPENGL_ROBUST_ACCESS_BIT_KHR,
                                 EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY_KHR, EGL_LOSE_CONTEXT_ON_RESET_KHR,
                                 EGL_NONE};
        const EGLContext context = CreateContext(display, robust);
        if (context != EGL_NO_CONTEXT) return context;
    }
    if (HasExtension(display, "EGL_EXT_create_context_robustness")) {
        const EGLint robust[] = {EGL_CONTEXT_OPENGL_ROBUST_ACCESS_EXT, EGL_TRUE,
                                 EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY_EXT, EGL_LOSE_CONTEXT_ON_RESET_EXT,
                                 EGL_NONE};
        const EGLContext context = CreateContext(display, robust);
        if (context != EGL_NO_CONTEXT) return context;
    }
    return EGL_NO_CONTEXT;
}
#endif

// What the driver granted, asked of the context itself (a window's context is made elsewhere).
bool QueryReportsResets() {
#if defined(__EMSCRIPTEN__)
    return false;  // the browser reports a lost context itself
#else
    GlFunctions& gl = Gl();
    GLint strategy = 0;
    gl.GetIntegerv(kGlResetNotificationStrategy, &strategy);
    // A context without robustness does not know the query; its error must not outlive it.
    for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
    }
    return static_cast<GLenum>(strategy) == kGlLoseContextOnReset;
#endif
}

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
    s.reportsResets = QueryReportsResets();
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
    s.reportsResets = false;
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
    EGLint eglMajor = 0, eglMinor = 0;
    if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &eglMajor, &eglMinor)) {
        s.display = EGL_NO_DISPLAY;
        return Fail(error, "no surfaceless EGL display (Mesa's EGL_PLATFORM_SURFACELESS_MESA)");
    }
    if (!eglBindAPI(IsEs() ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return Fail(error, "EGL cannot bind the OpenGL API");
    s.context = CreateRobustContext(s.display, eglMajor, eglMinor);
    if (s.context == EGL_NO_CONTEXT) s.context = CreateContext(s.display, nullptr);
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
    s.reportsResets = QueryReportsResets();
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
    s.reportsResets = false;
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
    s.reportsResets = s.ready && QueryReportsResets();
#if defined(__EMSCRIPTEN__)
    // The page keeps a lost canvas restorable only for this device: it remakes what it drew with.
    if (s.ready) {
        // A loss the browser gives back before the device next looks still takes every object
        // with it: the canvas remembers that it was lost (TakeContextLossSeen).
        EM_ASM({
            Module["restorableDisplay"] = true;
            var canvas = Module["canvas"];
            if (canvas && !canvas["tessalyWatchesLoss"]) {
                canvas["tessalyWatchesLoss"] = true;
                canvas.addEventListener("webglcontextlost", function() { Module["displayLossSeen"] = true; });
            }
        });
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

bool TakeContextLossSeen() {
#if defined(__EMSCRIPTEN__)
    return EM_ASM_INT({
        var seen = Module["displayLossSeen"] ? 1 : 0;
        Module["displayLossSeen"] = false;
        return seen;
    }) != 0;
#else
    return false;  // the reset status stays set until the context is made again
#endif
}

bool ContextReportsResets() { return State().reportsResets; }

void SetContextLostForTest(bool lost) { State().lostForTest = lost; }

const WindowContext* CurrentWindow() {
    const ContextState& s = State();
    return s.window ? &s.windowContext : nullptr;
}

}  // namespace D3DGl
