// The reference device's workloads drawn through Mesa's llvmpipe (OpenGL fixed function over
// EGL without a window), so the two can be compared in one run on one machine. The filters,
// blend equations, geometry and counters match bench/d3d: bilinear and additive full-screen
// fills, a perspective floor with a point mip filter, and the 20,000-triangle lit textured mesh.
// llvmpipe takes its thread count from LP_NUM_THREADS (default here: 2). Without llvmpipe the
// benchmarks are skipped with a message.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Times OpenGL fixed-function drawing in one process-wide context that has no window. Peer builds
// the context, framebuffer and texture on first use and keeps a reason text if a step fails. Each
// benchmark starts with Ready, which either skips the run with that reason or puts the shared
// state back to a known start. The benchmark then changes what its workload needs, draws untimed
// first, and times draws that end in glFinish. Counters are set after the loop, so reading the
// framebuffer back costs no measured time. GL state outlives a benchmark, so a change that could
// disturb the next one has to be undone by Reset or by the workload itself.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// Must be a power of two: halving 256 down to 1 gives the nine levels (0 to 8) of a complete mip
// chain, which the mipmap filters need.
constexpr int kTextureSize = 256;

// Entry points fetched at run time. The Peer constructor leaves ok_ false if one stays null, so
// code that has passed Ready calls them without checking.
struct GlFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENERATEMIPMAPPROC generateMipmap = nullptr;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
};

// T is deduced from the field passed in, so the cast follows the field's declared type. The
// constructor joins these calls with ||, so loading stops at the first name that gives null.
template <typename T>
bool Load(T& fn, const char* name) {
    fn = reinterpret_cast<T>(eglGetProcAddress(name));
    return fn != nullptr;
}

// One EGL context on the surfaceless platform drawing into a 640 x 480 framebuffer object.
class Peer {
public:
    // The local static runs the constructor once, on the first call. A failed set-up is therefore
    // remembered and not tried again, and the context stays current for the benchmarks that
    // follow.
    static Peer& Get() {
        static Peer peer;
        return peer;
    }

    // True only if the constructor reached its last statement; gl() and texture() are meant for
    // use after that. Otherwise why() holds the reason.
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }
    const GlFunctions& gl() const { return gl_; }
    GLuint texture() const { return texture_; }

    // Fixed-function state shared by the workloads: textured, modulated by the vertex colour,
    // no lighting, depth or blending, bilinear filtering.
    void Reset() {
        // There is no window surface to give the viewport a size, so it is set by hand to that of
        // the renderbuffers.
        glViewport(0, 0, kScreenWidth, kScreenHeight);
        // Identity matrices let the clip coordinates from Quad through unchanged. Without this the
        // projection loaded by the mesh benchmark would stay in force.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        // Filter and wrap modes belong to the bound texture object, so the bind has to come before
        // the glTexParameteri calls.
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // The bias is texture unit state, not part of the texture; the mesh benchmark sets it to
        // -1.
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0.0f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // GL_LINEAR as the minifying filter reads level 0 alone; the workloads that want mip
        // levels override it after Ready.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glColor4ub(255, 255, 255, 255);
        // Drains earlier work so that it is not charged to the next timed loop.
        glFinish();
    }

private:
    // Each step needs the one before it: display, API, context, renderer check, entry points,
    // framebuffer, texture. The first failure stores its reason in why_ and returns with ok_ still
    // false.
    Peer() {
        // The environment is set before the first EGL call so that the driver sees it when it
        // loads. A thread count chosen by the user is kept.
        if (!getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "2", 1);
        // The final 0 keeps a GALLIUM_DRIVER that is already set, which is one reason the renderer
        // string is checked below.
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            why_ = "no eglGetPlatformDisplayEXT";
            return;
        }
        // The surfaceless platform needs no X or Wayland server.
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            why_ = "no surfaceless EGL display";
            return;
        }
        // EGL starts with OpenGL ES as its current API, and eglCreateContext makes a context for
        // the current one. Without this call there would be no glBegin or matrix stack.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            why_ = "EGL has no desktop OpenGL";
            return;
        }
        // No config is needed because drawing goes to renderbuffers, not to an EGL surface. The
        // context must be current before any GL call below.
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
        if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            why_ = "no surfaceless OpenGL context";
            return;
        }
        // Another Mesa driver could have answered, and its timings would then be reported as
        // llvmpipe's.
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (!renderer || !std::strstr(renderer, "llvmpipe")) {
            why_ = std::string("the renderer is not llvmpipe: ") + (renderer ? renderer : "none");
            return;
        }
        if (!Load(gl_.genFramebuffers, "glGenFramebuffers") || !Load(gl_.bindFramebuffer, "glBindFramebuffer") ||
            !Load(gl_.genRenderbuffers, "glGenRenderbuffers") || !Load(gl_.bindRenderbuffer, "glBindRenderbuffer") ||
            !Load(gl_.renderbufferStorage, "glRenderbufferStorage") ||
            !Load(gl_.framebufferRenderbuffer, "glFramebufferRenderbuffer") ||
            !Load(gl_.checkFramebufferStatus, "glCheckFramebufferStatus") ||
            !Load(gl_.generateMipmap, "glGenerateMipmap") || !Load(gl_.genBuffers, "glGenBuffers") ||
            !Load(gl_.bindBuffer, "glBindBuffer") || !Load(gl_.bufferData, "glBufferData") ||
            !Load(gl_.deleteBuffers, "glDeleteBuffers")) {
            why_ = "framebuffer or buffer objects missing";
            return;
        }
        // With no surface there is no default framebuffer to draw to. This object stays bound from
        // here on, so both the draws and glReadPixels use it.
        GLuint fbo = 0, rb[2] = {0, 0};
        gl_.genFramebuffers(1, &fbo);
        gl_.bindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl_.genRenderbuffers(2, rb);
        gl_.bindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        gl_.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kScreenWidth, kScreenHeight);
        gl_.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        gl_.bindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        // One packed buffer serves depth and stencil; the mesh benchmark relies on the depth part.
        gl_.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kScreenWidth, kScreenHeight);
        gl_.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
        if (gl_.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            why_ = "incomplete framebuffer";
            return;
        }
        // The texture of bench/d3d, every level filled with the same pattern.
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        std::vector<uint32_t> texels;
        // Integer halving ends the loop: after size 1 comes 0. Sizes 256, 128, ... 1 become levels
        // 0 to 8.
        for (int size = kTextureSize, level = 0; size >= 1; size /= 2, ++level) {
            texels.assign(static_cast<size_t>(size) * size, 0);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    // Red is x * 7 and green y * 5, both wrapped to a byte, and blue is x ^ y. For
                    // x = 40, y = 60: 280 wraps to 24, 300 wraps to 44, and 40 ^ 60 is 20, giving
                    // 0xFF182C14.
                    const uint32_t argb = 0xFF000000u | ((static_cast<uint32_t>(x) * 7 & 255) << 16) |
                                          ((static_cast<uint32_t>(y) * 5 & 255) << 8) | ((x ^ y) & 255);
                    texels[static_cast<size_t>(y) * size + x] = argb;
                }
            }
            // GL_BGRA with the 8_8_8_8_REV type reads each uint32_t as 0xAARRGGBB, the layout
            // packed above, whatever the byte order of the machine.
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         texels.data());
        }
        ok_ = true;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GlFunctions gl_;
    GLuint texture_ = 0;
    bool ok_ = false;
    std::string why_;
};

// On false the state is already marked as skipped and the caller must return without drawing.
// Reset comes after the check because its GL calls need the current context.
bool Ready(benchmark::State& state) {
    Peer& peer = Peer::Get();
    if (!peer.ok()) {
        state.SkipWithError(("llvmpipe is not available (" + peer.why() + "); skipped").c_str());
        return false;
    }
    peer.Reset();
    return true;
}

// A screen-covering quad: x, y in normalised device coordinates with w given, texture 0..s.
void Quad(float wTop, float wBottom, float s, GLubyte grey) {
    // GL_MODULATE multiplies the texel by this colour: 255 leaves it as it is, 0x10 scales it to
    // 16/255, about 6 percent.
    glColor4ub(grey, grey, grey, 255);
    glBegin(GL_TRIANGLES);
    // Columns are x, y, s, t, w; rows are top left, top right, bottom left, bottom right.
    const float v[4][5] = {{-1, 1, 0, 0, wTop}, {1, 1, s, 0, wTop}, {-1, -1, 0, s, wBottom}, {1, -1, s, s, wBottom}};
    for (int i : {0, 1, 2, 1, 3, 2}) {
        glTexCoord2f(v[i][2], v[i][3]);
        // x and y are multiplied by w so that the divide restores the corner: with w 10, (1, 1) is
        // sent as (10, 10, 0, 10). The differing w values are what make the texture interpolation
        // perspective-correct.
        glVertex4f(v[i][0] * v[i][4], v[i][1] * v[i][4], 0.0f, v[i][4]);
    }
    glEnd();
}

// The share of the framebuffer that is not black, reported so a misplaced workload shows.
void SetCoverage(benchmark::State& state) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    glReadPixels(0, 0, kScreenWidth, kScreenHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    size_t covered = 0;
    // The mask drops alpha, which sits in the top byte in this read-back format, so opaque black
    // counts as not covered.
    for (uint32_t p : pixels) covered += (p & 0x00FFFFFFu) != 0;
    state.counters["covered"] = static_cast<double>(covered) / static_cast<double>(pixels.size());
}

// Each iteration fills 307,200 pixels, and kIsRate divides by the elapsed time: 200 iterations in
// one second give 61.44.
void SetPixelRate(benchmark::State& state) {
    SetCoverage(state);
    state.counters["Mpixels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kScreenWidth *
                                                         kScreenHeight / 1e6,
                                                     benchmark::Counter::kIsRate);
}

void BM_BilinearFill640x480(benchmark::State& state) {
    if (!Ready(state)) return;
    Quad(1.0f, 1.0f, 1.0f, 255);  // compiles the pipeline for this state outside the timing
    glFinish();
    // glFinish inside the loop makes an iteration last until the pixels are done; without it the
    // loop would mostly time the queuing of commands.
    for (auto _ : state) {
        Quad(1.0f, 1.0f, 1.0f, 255);
        glFinish();
    }
    SetPixelRate(state);
}
// llvmpipe rasterises on worker threads, so wall-clock time is used; the CPU time of the calling
// thread would leave their work out.
BENCHMARK(BM_BilinearFill640x480)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AdditiveFill640x480(benchmark::State& state) {
    if (!Ready(state)) return;
    glEnable(GL_BLEND);
    // Source plus destination, clamped at 255. A full-bright channel adds 16 per draw and so
    // saturates after 16 draws, while the blend still reads and writes every pixel.
    glBlendFunc(GL_ONE, GL_ONE);
    // Removes the picture left by an earlier benchmark. It stays outside the loop so that only
    // blended fills are timed.
    glClear(GL_COLOR_BUFFER_BIT);
    Quad(1.0f, 1.0f, 1.0f, 0x10);
    glFinish();
    for (auto _ : state) {
        Quad(1.0f, 1.0f, 1.0f, 0x10);
        glFinish();
    }
    SetPixelRate(state);
}
BENCHMARK(BM_AdditiveFill640x480)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor of bench/d3d: w 10 at the top and 1 at the bottom, texture repeated 8 times,
// bilinear within a level and the nearest level (the point mip filter).
void BM_PerspectiveMipFill640x480(benchmark::State& state) {
    if (!Ready(state)) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // Halfway down the screen 1/w is (0.1 + 1) / 2 = 0.55 and t/w is 4, so t is about 7.27. The
    // upper half thus squeezes in over seven of the eight repeats and uses the smaller mip levels.
    Quad(10.0f, 1.0f, 8.0f, 255);
    glFinish();
    for (auto _ : state) {
        Quad(10.0f, 1.0f, 8.0f, 255);
        glFinish();
    }
    SetPixelRate(state);
}
BENCHMARK(BM_PerspectiveMipFill640x480)->UseRealTime()->Unit(benchmark::kMillisecond);

struct LitVertex {
    float x, y, z, nx, ny, nz;
    uint32_t color;
    float u, v;
};

// The mesh of bench/d3d: 100 x 100 cells on a bumpy sheet, a directional and a point light,
// depth test, the point mip filter with bias -1, cleared every frame.
void BM_LitTexturedMesh20k(benchmark::State& state) {
    if (!Ready(state)) return;
    const GlFunctions& gl = Peer::Get().gl();
    constexpr int kCells = 100;
    // 101 points per side give 10,201 vertices, which fit 16-bit indices.
    constexpr int kSide = kCells + 1;
    std::vector<LitVertex> vertices;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            // x runs from -2 to 2, z from 1 to 5 and y stays between -0.9 and -0.7, so the sheet
            // lies below the eye and beyond the near plane.
            const float x = (static_cast<float>(i) / kCells - 0.5f) * 4.0f;
            const float z = (static_cast<float>(j) / kCells) * 4.0f + 1.0f;
            const float y = 0.1f * std::sin(x * 3.0f) * std::cos(z * 2.0f) - 0.8f;
            vertices.push_back({x, y, z, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu, static_cast<float>(i) / 10.0f,
                                static_cast<float>(j) / 10.0f});
        }
    }
    std::vector<uint16_t> indices;
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            // a is the cell's corner and c the point one row further. For i = 0, j = 1 they are
            // 101 and 202, giving triangles (101, 202, 102) and (102, 202, 203).
            const uint16_t a = static_cast<uint16_t>(j * kSide + i), c = static_cast<uint16_t>(a + kSide);
            for (uint16_t k : {a, c, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), c,
                               static_cast<uint16_t>(c + 1)}) {
                indices.push_back(k);
            }
        }
    }
    GLuint buffers[2];
    gl.genBuffers(2, buffers);
    // Both buffers stay bound until after the loop: the array pointers and the index pointer below
    // are byte offsets into them, not addresses.
    gl.bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LitVertex)), vertices.data(),
                  GL_STATIC_DRAW);
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                  indices.data(), GL_STATIC_DRAW);

    // The projection of bench/d3d (row vectors there, so transposed here); z forward.
    const float projection[16] = {1, 0, 0, 0, 0, 4.0f / 3.0f, 0, 0, 0, 0, 100.0f / 99.9f, 1,
                                  0, 0, -0.1f * 100.0f / 99.9f, 0};
    // Clip w is z, and depth 0.1 maps to 0 and 100 to 1. GL clips depth to -1..1, so the mesh uses
    // the upper half of that range and the depth order is kept.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    // GL transforms a light's position by the modelview matrix current at the glLightfv call, so
    // the identity has to be loaded before the lights are placed.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    const float ambient[4] = {32.0f / 255, 32.0f / 255, 32.0f / 255, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const float white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    const float diffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const float zero[4] = {0, 0, 0, 1};
    const float toward[4] = {-0.3f, 1.0f, -0.2f, 0.0f};  // a directional light shines along (0.3, -1, 0.2)
    const float at[4] = {0.0f, 1.0f, 2.0f, 1.0f};
    // GL gives light 0 a white default diffuse and specular colour and light 1 black ones, so each
    // value is set for both to make them equal.
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
        glEnable(light);
        glLightfv(light, GL_DIFFUSE, diffuse);
        glLightfv(light, GL_AMBIENT, zero);
        glLightfv(light, GL_SPECULAR, zero);
    }
    // The fourth component picks the kind: 0 makes light 0 directional, 1 makes light 1 a point
    // light at (0, 1, 2).
    glLightfv(GL_LIGHT0, GL_POSITION, toward);
    glLightfv(GL_LIGHT1, GL_POSITION, at);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // A bias of -1 picks a mip level one step finer than the computed one.
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, -1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, x)));
    glNormalPointer(GL_FLOAT, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, nx)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, u)));
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    // Untimed frames take up first-use work in the driver for this state and these buffers.
    for (int warm = 0; warm < 2; ++warm) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCells * kCells * 2, benchmark::Counter::kIsRate);
    SetCoverage(state);
    // Reset does not touch client arrays or buffer bindings, so they are put back here, before the
    // buffers they refer to are deleted.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.bindBuffer(GL_ARRAY_BUFFER, 0);
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.deleteBuffers(2, buffers);
}
BENCHMARK(BM_LitTexturedMesh20k)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
