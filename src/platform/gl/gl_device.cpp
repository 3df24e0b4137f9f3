/*
 * Keeps the whole Direct3D state in memory and carries out creation, clearing, copying and
 * presenting through OpenGL. Setters store a value and, where it matters to drawing, take a fresh
 * number from NextGeneration for the vertex, light or pixel group it touches. Surfaces are reached
 * through framebuffers that FramebufferOf makes on demand and remembers, and bindings go through
 * cache_, which must be told whenever a GL name dies. When the context is lost, CheckContext drops
 * the names without deleting them, TestCooperativeLevel reports the loss, and Reset rebuilds the
 * objects before Initialize makes new swap chain surfaces. Picture rows run top-down throughout
 * and are flipped only on the way to a window.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d/device_defaults.h"
#include "platform/d3d/presenter.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_device_impl.h"
#include "platform/gl/gl_direct3d.h"

namespace D3DGl {
namespace {

// Flag of the presentation parameters that makes the back buffer lockable.
constexpr DWORD kPresentFlagLockableBackBuffer = 0x00000001;

// Runs make and turns an exhausted heap into E_OUTOFMEMORY, so that std::bad_alloc does not escape
// through the Direct3D interface. On that path *out is null; on success the caller holds the
// reference the new object was born with.
template <class T, class Make>
HRESULT CreateResource(T** out, Make make) {
    try {
        *out = make();
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

// The cast is unchecked: a surface passed to this device must be one of its own kind. Null stays
// null, so callers test the result.
GlSurface* AsSurface(IDirect3DSurface8* s) { return static_cast<GlSurface*>(s); }

// GL's R, G, B, A bytes back to ARGB, as the format keeps them.
void FromRgbaBytes(const uint8_t* src, uint32_t* dst, int n, bool opaque) {
    // OR-ing with the full mask forces alpha to 255 for formats that have none, while OR-ing with
    // 0 keeps what was read. Bytes 10 20 30 00 (hex) become 0xFF102030 when opaque and 0x00102030
    // otherwise.
    const uint32_t alpha = opaque ? 0xFF000000u : 0u;
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = src + 4 * i;
        dst[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                 (static_cast<uint32_t>(p[1]) << 8) | p[2] | alpha;
    }
}

}  // namespace

// One counter serves all state groups, so no two calls return the same number, and equality with a
// remembered number means nothing changed since. The first result is 1, which leaves 0 free to
// mean "never seen". The counter has no lock and belongs to the drawing thread.
uint64_t NextGeneration() {
    static uint64_t generation = 0;
    return ++generation;
}

// Direct3D passes float render states as the raw bits in a DWORD. The memcpy reads them back
// without breaking the aliasing rules: 0x3F800000 gives 1.0.
float DeviceState::RsFloat(D3DRENDERSTATETYPE s) const {
    float f = 0.0f;
    std::memcpy(&f, &renderStates[s], sizeof f);
    return f;
}

// Puts back everything an application may have set except the viewport and the bound textures,
// which ResetViewportToTarget and ReleaseBindings deal with. It moves no generation, so a caller
// with a live device must do that itself, as Initialize does.
void ApplyPlatformDefaults(DeviceState& state, bool autoDepth) {
    D3DDefaults::FillRenderStates(state.renderStates, autoDepth);
    for (DWORD stage = 0; stage < kD3DTextureStageCount; ++stage) {
        D3DDefaults::FillStageStates(state.stageStates[stage], stage);
    }
    state.world = state.view = state.projection = D3DDefaults::IdentityMatrix();
    for (D3DMATRIX& m : state.texture) m = D3DDefaults::IdentityMatrix();
    state.material = D3DMATERIAL8{};
    state.lights.clear();
    state.fvf = 0;
}

// Needs a current context with loaded functions, because the GL objects are made right here. The
// device has no back buffer or render target until Initialize succeeds. The reference on d3d_
// keeps the parent alive until the destructor gives it back.
GlDevice::GlDevice(GlDirect3D* d3d, HWND window) : link_(std::make_shared<DeviceLink>()), d3d_(d3d), window_(window) {
    link_->device = this;
    d3d_->AddRef();
    ApplyPlatformDefaults(state_, false);
    MakeContextObjects();
}

// Makes the objects that belong to the device rather than to a resource. It runs once from the
// constructor and again from RemakeContextObjects after a loss, so it must not rely on anything
// left over from an earlier context.
void GlDevice::MakeContextObjects() {
    GlFunctions& gl = Gl();
    // A new context can hand out the same names as the old one. Without this the cache could take
    // a buffer for bound and skip a bind that is needed.
    cache_.Invalidate();
    boundVertices_ = BoundVertices{};
    streamVertexHead_ = streamIndexHead_ = 0;
    gl.GenVertexArrays(1, &vertexArray_);
    // In GL the element buffer binding is part of the vertex array object, so the array has to be
    // bound before streamIndices_ is.
    gl.BindVertexArray(vertexArray_);
    gl.GenBuffers(1, &streamVertices_);
    gl.GenBuffers(1, &streamIndices_);
    cache_.BindArrayBuffer(streamVertices_);
    // Only storage is reserved here, with no data. Both stream buffers have kStreamBytes and are
    // filled from the heads zeroed above.
    gl.BufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
    cache_.BindElementBuffer(streamIndices_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
    gl.GenFramebuffers(1, &readFramebuffer_);
    // Our platform colours a flat triangle by its first vertex; desktop GL can be told so.
    if (gl.ProvokingVertex) gl.ProvokingVertex(kGlFirstVertexConvention);
    // Front faces are the platform's clockwise ones: its y runs down where GL's runs up.
    gl.FrontFace(GL_CCW);
    // ReadSurface reads four bytes a pixel, so each row is already a multiple of 4 and comes back
    // without padding between rows.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // Every program is made now, so no frame waits for a compile.
    CompileAllPrograms();
    cache_.Invalidate();
}

// Forgets every GL name the device and its resources hold, without a single delete. Setting
// contextDead_ keeps CheckContext from doing this twice for one loss and tells Reset that the
// objects must be made again.
void GlDevice::DropContextObjects() {
    // The names died with the context; deleting them could free objects of the next one.
    ReleasePrograms(false);
    vertexArray_ = streamVertices_ = streamIndices_ = readFramebuffer_ = 0;
    framebuffers_.clear();
    // Surfaces are only forgotten: RemakeContextObjects has no pass for them, because the swap
    // chain surfaces are created anew by Initialize and Reset refuses to run while default-pool
    // resources exist.
    for (GlSurface* surface : link_->surfaces) surface->ForgetGl();
    for (GlTexture* texture : link_->textures) texture->ForgetGl();
    for (GlBuffer* buffer : link_->buffers) buffer->ForgetGl();
    cache_.Invalidate();
    boundVertices_ = BoundVertices{};
    contextDead_ = true;
}

// Counterpart of DropContextObjects, for a context that works again. Returns false when any object
// could not be made; the caller then drops everything and stays lost.
bool GlDevice::RemakeContextObjects() {
    MakeContextObjects();
    // DropContextObjects set this name to 0, so it is still 0 if GL gave out no new one.
    bool ok = vertexArray_ != 0;
    // RemakeGl stands before ok in the expression so that it runs for every texture, even after
    // one has failed.
    for (GlTexture* texture : link_->textures) ok = texture->RemakeGl() && ok;
    for (GlBuffer* buffer : link_->buffers) ok = buffer->RemakeGl() && ok;
    cache_.Invalidate();
    return ok;
}

// Deletes the GL objects behind the device's back, as a real loss would, and leaves the members
// holding the dead names. Drawing is not possible afterwards until the loss path,
// DropContextObjects and then Reset, has run.
void GlDevice::DestroyContextObjectsForTest() {
    GlFunctions& gl = Gl();
    ReleasePrograms(true);
    gl.BindVertexArray(0);
    gl.DeleteVertexArrays(1, &vertexArray_);
    gl.DeleteBuffers(1, &streamVertices_);
    gl.DeleteBuffers(1, &streamIndices_);
    gl.DeleteFramebuffers(1, &readFramebuffer_);
    for (const FramebufferEntry& e : framebuffers_) gl.DeleteFramebuffers(1, &e.framebuffer);
    for (GlSurface* surface : link_->surfaces) {
        const GLuint names[2] = {surface->Renderbuffer(), surface->ResolveRenderbuffer()};
        // A surface may have one, both or neither of these; 0 means there is none.
        for (GLuint name : names) {
            if (name) gl.DeleteRenderbuffers(1, &name);
        }
    }
    for (GlTexture* texture : link_->textures) {
        const GLuint name = texture->Texture();
        if (name) gl.DeleteTextures(1, &name);
    }
    for (GlBuffer* buffer : link_->buffers) {
        const GLuint name = buffer->Buffer();
        if (name) gl.DeleteBuffers(1, &name);
    }
}

GlDevice::~GlDevice() {
    // References are given up first, while link_->device still points here and the cache and
    // framebuffer list are intact, so a resource that dies with its last reference can still have
    // the device forget it.
    ReleaseBindings();
    Rebind<GlSurface>(renderTarget_, nullptr);
    Rebind<GlSurface>(depthStencil_, nullptr);
    Rebind<GlSurface>(backBuffer_, nullptr);
    Rebind<GlSurface>(autoDepth_, nullptr);
    // Without a context there is nothing to delete, and Gl() may not be called for it.
    if (HasContext()) {
        GlFunctions& gl = Gl();
        for (const FramebufferEntry& e : framebuffers_) gl.DeleteFramebuffers(1, &e.framebuffer);
        gl.DeleteFramebuffers(1, &readFramebuffer_);
        gl.DeleteBuffers(1, &streamVertices_);
        gl.DeleteBuffers(1, &streamIndices_);
        gl.BindVertexArray(0);
        gl.DeleteVertexArrays(1, &vertexArray_);
    }
    // The link is handed to every resource and may outlive the device. Clearing the pointer leaves
    // no dangling one behind for a resource that is released later.
    link_->device = nullptr;
    d3d_->Release();
}

// Checks the parameters, completes them in a copy and builds the swap chain from it; the caller's
// structure is not written to. It serves both the first start and Reset. A windowed device may
// leave size and format open, while a full-screen one must name a mode the adapter lists.
HRESULT GlDevice::Initialize(const D3DPRESENT_PARAMETERS& params) {
    D3DPRESENT_PARAMETERS p = params;
    const AdapterDescription& adapter = GetAdapter();
    if (p.Windowed) {
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            // A window's drawable, else the size a run without a window asked for, else 640x480.
            unsigned w = 0, h = 0;
            const WindowContext* window = CurrentWindow();
            const bool sized = window ? window->drawableSize && window->drawableSize(window->user, &w, &h)
                                      : D3DOutput::GetHeadlessSize(&w, &h);
            if (!sized || w == 0 || h == 0) {
                w = kDefaultClientWidth;
                h = kDefaultClientHeight;
            }
            // Each side is filled on its own: a request of 800x0 with a 1024x768 drawable gives
            // 800x768.
            if (p.BackBufferWidth == 0) p.BackBufferWidth = w;
            if (p.BackBufferHeight == 0) p.BackBufferHeight = h;
        }
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = adapter.desktop.Format;
        if (d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, adapter.desktop.Format, p.BackBufferFormat, TRUE) != D3D_OK) {
            return D3DERR_INVALIDCALL;
        }
    } else {
        // Width, height and format must all match the same mode. Zero sizes and an unknown format
        // are not completed here, so they fail unless a mode is listed that way.
        bool found = false;
        for (const D3DDISPLAYMODE& m : adapter.modes) {
            found = found || (m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight &&
                              m.Format == p.BackBufferFormat);
        }
        if (!found) return D3DERR_INVALIDCALL;
    }
    const D3DFormats::FormatInfo* info = D3DFormats::GetFormatInfo(p.BackBufferFormat);
    if (!info || !info->colour) return D3DERR_INVALIDCALL;
    if (SizeTooLarge(p.BackBufferWidth, p.BackBufferHeight, p.MultiSampleType)) return D3DERR_OUTOFVIDEOMEMORY;
    if (d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, p.BackBufferFormat, p.Windowed, p.MultiSampleType) !=
        D3D_OK) {
        return D3DERR_INVALIDCALL;
    }
    if (p.EnableAutoDepthStencil && !Contains(adapter.depthFormats, p.AutoDepthStencilFormat)) {
        return D3DERR_INVALIDCALL;
    }
    // Stored before the surfaces exist, so a failure below leaves the new parameters in place;
    // Reset saves the old ones and puts them back.
    params_ = p;
    const HRESULT hr = CreateSwapChainSurfaces(p);
    if (FAILED(hr)) return hr;
    ApplyPlatformDefaults(state_, p.EnableAutoDepthStencil != 0);
    ResetViewportToTarget();
    // The states were replaced wholesale above, so all three groups count as changed, whatever
    // numbers were seen before.
    vertexGeneration_ = NextGeneration();
    lightGeneration_ = NextGeneration();
    pixelGeneration_ = NextGeneration();
    return D3D_OK;
}

// Builds the back buffer and, if asked for, the depth surface, and only then swaps them into the
// members. A failure therefore leaves the previous surfaces bound and usable. The price is that
// old and new storage exist together for a moment during a reset.
HRESULT GlDevice::CreateSwapChainSurfaces(const D3DPRESENT_PARAMETERS& p) {
    GlSurface* back = nullptr;
    GlSurface* depth = nullptr;
    HRESULT hr = CreateResource(&back, [&] {
        return new GlSurface(link_, nullptr, 0, p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat,
                             D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, p.MultiSampleType,
                             (p.Flags & kPresentFlagLockableBackBuffer) != 0, false, SurfaceStore::kRenderbuffer);
    });
    // CreateResource covers the object itself and CreateGl its GL storage, so the two report
    // different errors: E_OUTOFMEMORY and D3DERR_OUTOFVIDEOMEMORY.
    if (SUCCEEDED(hr) && !back->CreateGl()) hr = D3DERR_OUTOFVIDEOMEMORY;
    if (SUCCEEDED(hr) && p.EnableAutoDepthStencil) {
        hr = CreateResource(&depth, [&] {
            return new GlSurface(link_, nullptr, 0, p.BackBufferWidth, p.BackBufferHeight, p.AutoDepthStencilFormat,
                                 D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, p.MultiSampleType, false, false,
                                 SurfaceStore::kDepth);
        });
        if (SUCCEEDED(hr) && !depth->CreateGl()) hr = D3DERR_OUTOFVIDEOMEMORY;
    }
    if (FAILED(hr)) {
        // When creation failed early either pointer may be null. Otherwise the creation reference
        // is the only one, and releasing it frees the half-built object.
        if (back) back->Release();
        if (depth) depth->Release();
        return hr;
    }
    // The member takes its own reference, so the one from creation is given back right after. The
    // back buffer ends up held twice, as backBuffer_ and as renderTarget_, and lives on when the
    // application selects another target.
    Rebind<GlSurface>(backBuffer_, back);
    back->Release();
    Rebind<GlSurface>(renderTarget_, backBuffer_);
    // Without automatic depth this stores null, and depthStencil_ follows, so a depth surface from
    // before a reset does not stay bound to a target of another size.
    Rebind<GlSurface>(autoDepth_, depth);
    if (depth) depth->Release();
    Rebind<GlSurface>(depthStencil_, autoDepth_);
    // New storage holds nothing defined: it starts as the reference device's surfaces do.
    const D3DVIEWPORT8 whole{0, 0, p.BackBufferWidth, p.BackBufferHeight, 0.0f, 1.0f};
    // Clear clips to the viewport, so the new size must be in place first; the old viewport could
    // leave part of the surface undefined.
    state_.viewport = whole;
    // The depth pointer is still good after its Release, since autoDepth_ holds a reference.
    // Colour starts as 0 where the format has alpha and as opaque black where it has none. Depth
    // starts at 0.0, not at the far value 1.0, so the application has to clear it before an
    // ordinary less-or-equal test lets anything through.
    Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0) | (depth && depth->Info().stencil ? D3DCLEAR_STENCIL : 0),
          FormatHasAlpha(p.BackBufferFormat) ? 0u : 0xFF000000u, 0.0f, 0);
    return D3D_OK;
}

// Gives up the references the device holds on textures, vertices and indices. The render target
// and depth surface are left alone, as Initialize replaces those.
void GlDevice::ReleaseBindings() {
    for (GlTexture*& t : state_.textures) Rebind<GlTexture>(t, nullptr);
    Rebind<GlVertexBuffer>(stream_, nullptr);
    Rebind<GlIndexBuffer>(indices_, nullptr);
}

// Covers the whole target in pixels; the factor for supersampled surfaces is applied only when GL
// is called. renderTarget_ must not be null.
void GlDevice::ResetViewportToTarget() {
    state_.viewport = D3DVIEWPORT8{0, 0, static_cast<DWORD>(renderTarget_->Width()),
                                   static_cast<DWORD>(renderTarget_->Height()), 0.0f, 1.0f};
    vertexGeneration_ = NextGeneration();
    pixelGeneration_ = NextGeneration();
}

// Starts a loss. With lostFrames 2, TestCooperativeLevel answers D3DERR_DEVICELOST twice and then
// D3DERR_DEVICENOTRESET until Reset succeeds. A negative count is taken as 0, which asks for a
// reset at once.
void GlDevice::Lose(int lostFrames) {
    lostFrames_ = std::max(0, lostFrames);
    needsReset_ = true;
}

bool GlDevice::CheckContext() {
    // A context reset by the driver or lost by the browser is a lost device to the engine, also
    // when the browser gave it back before this look.
    const bool lostSince = TakeContextLossSeen();
    // The browser's flag is cleared by reading it, so it is read above whatever ContextLost says.
    // Testing it only after a short-circuit would leave it set and report the same loss a second
    // time after the reset.
    if (!ContextLost() && !lostSince) return false;
    // The context can stay lost over many calls; the names are dropped on the first of them only.
    if (!contextDead_) DropContextObjects();
    // This also ends a countdown that was running. Once the context is back, the next
    // TestCooperativeLevel goes straight to D3DERR_DEVICENOTRESET.
    Lose(0);
    return true;
}

// The application polls this until it may reset. Each call uses up one of the frames given to
// Lose, so the poll itself moves the device from lost to not reset.
HRESULT GlDevice::TestCooperativeLevel() {
    if (CheckContext()) return D3DERR_DEVICELOST;
    if (lostFrames_ > 0) {
        --lostFrames_;
        return D3DERR_DEVICELOST;
    }
    return needsReset_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS8* pCaps) {
    if (!pCaps) return D3DERR_INVALIDCALL;
    *pCaps = GetAdapter().caps;
    return D3D_OK;
}

// A windowed device shows the desktop mode. A full-screen one reports the mode it was given, with
// the desktop's refresh rate.
HRESULT GlDevice::GetDisplayMode(D3DDISPLAYMODE* pMode) {
    if (!pMode) return D3DERR_INVALIDCALL;
    const AdapterDescription& adapter = GetAdapter();
    if (params_.Windowed) {
        *pMode = adapter.desktop;
    } else {
        *pMode = D3DDISPLAYMODE{params_.BackBufferWidth, params_.BackBufferHeight, adapter.desktop.RefreshRate,
                                params_.BackBufferFormat};
    }
    return D3D_OK;
}

// Brings a lost device back, or changes the mode of a working one. The order matters: refuse while
// lost or while default-pool resources exist, release bindings, rebuild GL objects if the context
// died, then run Initialize. Each failure after the loss check leaves needsReset_ set, so the
// application can try again.
HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
    if (!pPresentationParameters) return D3DERR_INVALIDCALL;
    // Unlike TestCooperativeLevel this does not count lostFrames_ down, so calling Reset in a loop
    // without polling never gets past this line while frames remain.
    if (lostFrames_ > 0 || CheckContext()) return D3DERR_DEVICELOST;
    // The platform refuses to reset while default-pool resources exist.
    if (link_->defaultPoolResources > 0) {
        needsReset_ = true;
        return D3DERR_INVALIDCALL;
    }
    ReleaseBindings();
    if (contextDead_) {
        // The context is usable again but empty: programs, ring, arrays and the managed
        // textures and buffers are made again from what the device keeps in memory.
        const bool remade = RemakeContextObjects();
        // Cleared before the result is looked at, because DropContextObjects sets it again on
        // failure. The next Reset then repeats the rebuild.
        contextDead_ = false;
        if (!remade) {
            DropContextObjects();
            needsReset_ = true;
            return D3DERR_DEVICELOST;
        }
    }
    // Initialize overwrites params_ before it is sure to succeed, and GetDisplayMode and
    // CreateRenderTarget read them, so they must go on describing the surfaces still in place.
    const D3DPRESENT_PARAMETERS old = params_;
    needsReset_ = false;  // the new surfaces are cleared as they are made
    const HRESULT hr = Initialize(*pPresentationParameters);
    if (FAILED(hr)) {
        params_ = old;
        needsReset_ = true;
        return hr;
    }
    // A scene that was open when the device was lost is closed here; otherwise the next BeginScene
    // would fail.
    inScene_ = false;
    needsReset_ = false;
    return D3D_OK;
}

HRESULT GlDevice::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface8** ppBackBuffer) {
    if (!ppBackBuffer || BackBuffer != 0) return D3DERR_INVALIDCALL;
    // The caller gets its own reference and must release it, also before it can expect the back
    // buffer to be freed by a reset.
    backBuffer_->AddRef();
    *ppBackBuffer = backBuffer_;
    return D3D_OK;
}

HRESULT GlDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                IDirect3DTexture8** ppTexture) {
    // Only a null ppTexture is refused without writing to it. From here on the result is null on
    // every failure, so the caller never sees an old pointer.
    if (!ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const AdapterDescription& adapter = GetAdapter();
    if (Width == 0 || Height == 0 || Width > adapter.caps.MaxTextureWidth || Height > adapter.caps.MaxTextureHeight) {
        return D3DERR_INVALIDCALL;
    }
    const D3DFormats::FormatInfo* info = D3DFormats::GetFormatInfo(Format);
    if (!info || !info->colour || !Contains(adapter.textureFormats, Format)) return D3DERR_INVALIDCALL;
    // A render target has its contents in GL alone and must therefore be in the default pool.
    if ((Usage & D3DUSAGE_RENDERTARGET) && Pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (Usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
    GlTexture* texture = nullptr;
    HRESULT hr =
        CreateResource(&texture, [&] { return new GlTexture(link_, Width, Height, Levels, Usage, Format, Pool); });
    if (SUCCEEDED(hr) && !texture->CreateGl()) {
        // Releasing the only reference destroys the object together with whatever part of its
        // storage was made.
        texture->Release();
        texture = nullptr;
        hr = D3DERR_OUTOFVIDEOMEMORY;
    }
    *ppTexture = texture;
    return hr;
}

// An empty buffer is a bad call, while one above kMaxBufferBytes is reported as a lack of memory,
// which an application may answer by asking for less. The FVF code is stored with the buffer and
// not checked here.
HRESULT GlDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                     IDirect3DVertexBuffer8** ppVertexBuffer) {
    if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    if (Length == 0) return D3DERR_INVALIDCALL;
    if (Length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
    GlVertexBuffer* buffer = nullptr;
    HRESULT hr = CreateResource(&buffer, [&] { return new GlVertexBuffer(link_, Length, Usage, FVF, Pool); });
    if (SUCCEEDED(hr) && !buffer->Store().Allocate()) {
        buffer->Release();
        buffer = nullptr;
        hr = E_OUTOFMEMORY;
    }
    *ppVertexBuffer = buffer;
    return hr;
}

HRESULT GlDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DIndexBuffer8** ppIndexBuffer) {
    if (!ppIndexBuffer) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    // Indices are 16 or 32 bits wide; any other format is refused before anything is allocated.
    if (Length == 0 || (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
    if (Length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
    GlIndexBuffer* buffer = nullptr;
    HRESULT hr = CreateResource(&buffer, [&] { return new GlIndexBuffer(link_, Length, Usage, Format, Pool); });
    if (SUCCEEDED(hr) && !buffer->Store().Allocate()) {
        buffer->Release();
        buffer = nullptr;
        hr = E_OUTOFMEMORY;
    }
    *ppIndexBuffer = buffer;
    return hr;
}

HRESULT GlDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                     BOOL Lockable, IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const D3DFormats::FormatInfo* info = D3DFormats::GetFormatInfo(Format);
    if (Width == 0 || Height == 0 || !info || !info->colour || !Contains(GetAdapter().textureFormats, Format)) {
        return D3DERR_INVALIDCALL;
    }
    // The sample type takes part in the limit because a supersampled surface needs more storage
    // than its pixel size suggests.
    if (SizeTooLarge(Width, Height, MultiSample)) return D3DERR_OUTOFVIDEOMEMORY;
    if (d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, Format, params_.Windowed, MultiSample) != D3D_OK) {
        return D3DERR_INVALIDCALL;
    }
    GlSurface* surface = nullptr;
    HRESULT hr = CreateResource(&surface, [&] {
        return new GlSurface(link_, nullptr, 0, Width, Height, Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                             MultiSample, Lockable != 0, true, SurfaceStore::kRenderbuffer);
    });
    if (SUCCEEDED(hr) && !surface->CreateGl()) {
        surface->Release();
        surface = nullptr;
        hr = D3DERR_OUTOFVIDEOMEMORY;
    }
    // The GL calls are made directly instead of through Clear, which works on the bound render
    // target and clips to its viewport. The new surface is not bound as the target, and creating
    // it must not change that.
    if (surface) {
        // Cleared once, as the reference device's surfaces start out.
        const GLuint fbo = FramebufferOf(surface, nullptr);
        if (fbo) {
            cache_.BindDrawFramebuffer(fbo);
            // glClear obeys both the scissor and the colour mask, so leftovers from the last draw
            // would leave parts or channels uncleared.
            cache_.Scissor(false, RectState{});
            cache_.ColorMask(ColorMaskState{});
            // A format without alpha has to read as opaque, so its stored alpha starts at 1.
            const float alpha = FormatHasAlpha(Format) ? 0.0f : 1.0f;
            Gl().ClearColor(0.0f, 0.0f, 0.0f, alpha);
            Gl().Clear(GL_COLOR_BUFFER_BIT);
        }
    }
    *ppSurface = surface;
    return hr;
}

HRESULT GlDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                            IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const D3DFormats::FormatInfo* info = D3DFormats::GetFormatInfo(Format);
    // The format must carry depth and be one the adapter lists, the same list Initialize uses for
    // the automatic depth surface.
    if (Width == 0 || Height == 0 || !info || !info->depth || !Contains(GetAdapter().depthFormats, Format)) {
        return D3DERR_INVALIDCALL;
    }
    if (SizeTooLarge(Width, Height, MultiSample)) return D3DERR_OUTOFVIDEOMEMORY;
    GlSurface* surface = nullptr;
    HRESULT hr = CreateResource(&surface, [&] {
        return new GlSurface(link_, nullptr, 0, Width, Height, Format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                             MultiSample, false, true, SurfaceStore::kDepth);
    });
    if (SUCCEEDED(hr) && !surface->CreateGl()) {
        surface->Release();
        surface = nullptr;
        hr = D3DERR_OUTOFVIDEOMEMORY;
    }
    *ppSurface = surface;
    return hr;
}

// The pixels live in system memory alone, so there is no CreateGl step, and the call works even
// while the context is lost. Any known colour format will do, not only those the adapter offers
// for textures.
HRESULT GlDevice::CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const D3DFormats::FormatInfo* info = D3DFormats::GetFormatInfo(Format);
    if (Width == 0 || Height == 0 || !info || !info->colour) return D3DERR_INVALIDCALL;
    if (SizeTooLarge(Width, Height)) return D3DERR_OUTOFVIDEOMEMORY;
    GlSurface* surface = nullptr;
    const HRESULT hr = CreateResource(&surface, [&] {
        return new GlSurface(link_, nullptr, 0, Width, Height, Format, 0, D3DPOOL_SYSTEMMEM, D3DMULTISAMPLE_NONE, true,
                             false, SurfaceStore::kMemory);
    });
    *ppSurface = surface;
    return hr;
}

// Attaches to whichever framebuffer is bound at target, so the caller binds it first. A texture
// level is attached through its container, any other surface through its renderbuffer.
void GlDevice::AttachColor(const GlSurface* color, GLenum target) {
    GlFunctions& gl = Gl();
    if (color->Store() == SurfaceStore::kTexture) {
        gl.FramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->Container()->Texture(),
                                color->Level());
    } else {
        gl.FramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->Renderbuffer());
    }
}

// Finds or makes the framebuffer for a pair of surfaces; depth may be null. A hit binds nothing,
// but a miss leaves the new framebuffer bound for drawing, so callers bind what they need
// afterwards. Returns 0 when GL finds the pair incomplete; that is not remembered, and the next
// call tries again.
GLuint GlDevice::FramebufferOf(const GlSurface* color, const GlSurface* depth) {
    ++framebufferClock_;
    for (FramebufferEntry& e : framebuffers_) {
        if (e.color == color && e.depth == depth) {
            e.lastUse = framebufferClock_;
            return e.framebuffer;
        }
    }
    // The list is full, so the entry unused for longest makes room. With last uses 7, 3 and 9, the
    // one marked 3 goes.
    if (framebuffers_.size() >= kMaxFramebuffers) {
        auto oldest = std::min_element(framebuffers_.begin(), framebuffers_.end(),
                                       [](const FramebufferEntry& a, const FramebufferEntry& b) { return a.lastUse < b.lastUse; });
        // Deleting a bound framebuffer makes GL fall back to 0, and the name may be given out
        // again. The cache has to learn of it first, or it would later skip a bind.
        if (cache_.DrawFramebuffer() == oldest->framebuffer) cache_.BindDrawFramebuffer(0);
        Gl().DeleteFramebuffers(1, &oldest->framebuffer);
        framebuffers_.erase(oldest);
    }
    GlFunctions& gl = Gl();
    GLuint fbo = 0;
    gl.GenFramebuffers(1, &fbo);
    cache_.BindDrawFramebuffer(fbo);
    AttachColor(color, GL_DRAW_FRAMEBUFFER);
    if (depth) {
        // Formats with stencil keep both parts in one renderbuffer, which is attached at the
        // combined point.
        const GLenum attachment = depth->Info().stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth->Renderbuffer());
    }
    if (gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        cache_.BindDrawFramebuffer(0);
        gl.DeleteFramebuffers(1, &fbo);
        return 0;
    }
    framebuffers_.push_back(FramebufferEntry{color, depth, fbo, framebufferClock_});
    return fbo;
}

// Entries are found by address, and a later surface may be allocated at the same one. Dropping
// them here keeps it from being given a framebuffer with dead attachments. After a context loss
// the list is empty, so no GL call is made.
void GlDevice::ForgetSurface(const GlSurface* surface) {
    for (size_t i = 0; i < framebuffers_.size();) {
        if (framebuffers_[i].color == surface || framebuffers_[i].depth == surface) {
            if (cache_.DrawFramebuffer() == framebuffers_[i].framebuffer) cache_.BindDrawFramebuffer(0);
            Gl().DeleteFramebuffers(1, &framebuffers_[i].framebuffer);
            // The next entry moves into slot i, so the index advances only when nothing was
            // erased.
            framebuffers_.erase(framebuffers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Every level is a surface of its own and may have framebuffers, which have to go before the
// texture does.
void GlDevice::ForgetTexture(const GlTexture* texture) {
    for (int i = 0; i < texture->LevelCount(); ++i) ForgetSurface(texture->LevelSurface(i));
    // Its name may be handed out again: the cache must not take a new texture for bound.
    cache_.BindTexture(0);
}

// As with textures, GL may reuse the name. Both the remembered vertex setup and the array binding
// would otherwise match a new buffer they were never made for.
void GlDevice::ForgetBuffer(GLuint buffer) {
    if (boundVertices_.buffer == buffer) boundVertices_ = BoundVertices{};
    if (cache_.ArrayBuffer() == buffer) cache_.BindArrayBuffer(0);
}

// Makes the current target and depth surface the place GL draws to. False means nothing can be
// drawn, and the caller gives up quietly.
bool GlDevice::BindTarget() {
    const GlSurface* depth = depthStencil_;
    GLuint fbo = FramebufferOf(renderTarget_, depth);
    if (!fbo && depth) fbo = FramebufferOf(renderTarget_, nullptr);  // depth GL cannot pair: drawn without it
    if (!fbo) return false;
    cache_.BindDrawFramebuffer(fbo);
    const int scale = renderTarget_->Scale();
    // This is the full target in samples, not the Direct3D viewport: a 640x480 target with scale 2
    // gets 1280x960. Clear applies the smaller Direct3D rectangle by scissor.
    cache_.Viewport(RectState{0, 0, renderTarget_->Width() * scale, renderTarget_->Height() * scale});
    return true;
}

// Leaves a framebuffer bound for reading whose image has the surface's pixel size, and returns its
// name, or 0 on failure. The draw binding may change on the way, so a caller that goes on to draw
// or blit has to bind its own target after this call, not before.
GLuint GlDevice::BindForRead(GlSurface* surface) {
    GlFunctions& gl = Gl();
    const GLuint fbo = FramebufferOf(surface, nullptr);
    if (!fbo) return 0;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    if (!surface->ResolveRenderbuffer()) return fbo;
    // Supersampled: each 2x2 block averaged into the pixel-sized copy, which is then read. A
    // filtered blit to half the size samples each block's centre: the mean of its four samples.
    cache_.BindDrawFramebuffer(readFramebuffer_);
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->ResolveRenderbuffer());
    // A blit is clipped by the scissor too, so one left over from drawing would average only part
    // of the picture.
    cache_.Scissor(false, RectState{});
    cache_.ColorMask(ColorMaskState{});
    const int scale = surface->Scale();
    // For a 320x240 surface with scale 2 this shrinks 640x480 samples to 320x240 pixels.
    gl.BlitFramebuffer(0, 0, surface->Width() * scale, surface->Height() * scale, 0, 0, surface->Width(),
                       surface->Height(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The framebuffer just written now becomes the source; its attachment stays until the next
    // resolve replaces it.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    return readFramebuffer_;
}

// Writes width times height ARGB values, without gaps, into argb, which the caller must have
// sized. Returns false for a surface without colour, for one GL cannot attach, and when memory
// runs out.
bool GlDevice::ReadSurface(GlSurface* surface, uint32_t* argb) {
    if (!surface->IsColor()) return false;
    const int w = surface->Width(), h = surface->Height();
    // A surface that keeps its pixels in memory is copied from there, which spares the wait for
    // the GPU.
    if (surface->Store() == SurfaceStore::kMemory || !surface->Pixels().empty()) {
        std::memcpy(argb, surface->Pixels().data(), static_cast<size_t>(w) * h * 4);
        return true;
    }
    if (!BindForRead(surface)) return false;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    try {
        // The buffer only grows and is kept for the next call, so reading back every frame does
        // not allocate every time.
        if (readBytes_.size() < bytes) readBytes_.resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    GlFunctions& gl = Gl();
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readBytes_.data());
    // Rows come back in the order they were drawn: row 0 is the top, as everywhere in the device.
    FromRgbaBytes(readBytes_.data(), argb, w * h, !FormatHasAlpha(surface->Format()));
    return true;
}

// Copies rectangles between surfaces of one format, without scaling. Each side may have its pixels
// in memory or only in GL, and the loop picks the path from that. All rectangles are checked
// before the first is copied, so a bad one late in the list leaves the destination untouched.
HRESULT GlDevice::CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                            IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) {
    GlSurface* src = AsSurface(pSourceSurface);
    GlSurface* dst = AsSurface(pDestinationSurface);
    if (!src || !dst || src == dst || src->Format() != dst->Format() || !src->IsColor()) return D3DERR_INVALIDCALL;
    if (src->IsLocked() || dst->IsLocked()) return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, src->Width(), src->Height()};
    // With no array the whole source is copied once and cRects is ignored.
    const UINT count = pSourceRectsArray ? cRects : 1;
    for (UINT i = 0; i < count; ++i) {
        const RECT r = pSourceRectsArray ? pSourceRectsArray[i] : whole;
        // Differences and sums are taken in 64 bits: a destination x of 2147483647 plus a width of
        // 1 would overflow 32 bits and slip past the bounds test.
        const int64_t w = static_cast<int64_t>(r.right) - r.left, h = static_cast<int64_t>(r.bottom) - r.top;
        // Without destination points each rectangle lands where it was in the source.
        const POINT at = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
        if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0 || r.right > src->Width() || r.bottom > src->Height() ||
            at.x < 0 || at.y < 0 || at.x + w > dst->Width() || at.y + h > dst->Height()) {
            return D3DERR_INVALIDCALL;
        }
    }
    // A lost device accepts a valid call and does nothing; the application hears of the loss from
    // Present or TestCooperativeLevel.
    if (Lost()) return D3D_OK;
    // An empty pixel array means the contents exist in GL alone.
    const bool srcInMemory = !src->Pixels().empty();
    const bool dstInMemory = !dst->Pixels().empty();
    std::vector<uint32_t> staged;
    const uint32_t* from = srcInMemory ? src->Pixels().data() : nullptr;
    if (!srcInMemory && dstInMemory) {
        // GL to memory: the source is read back once for all rectangles.
        try {
            staged.resize(static_cast<size_t>(src->Width()) * src->Height());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        if (!ReadSurface(src, staged.data())) return D3DERR_INVALIDCALL;
        from = staged.data();
    }
    GlFunctions& gl = Gl();
    for (UINT i = 0; i < count; ++i) {
        const RECT r = pSourceRectsArray ? pSourceRectsArray[i] : whole;
        const POINT at = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
        const int w = static_cast<int>(r.right - r.left), h = static_cast<int>(r.bottom - r.top);
        if (dstInMemory) {
            for (int y = 0; y < h; ++y) {
                std::memcpy(dst->Pixels().data() + static_cast<size_t>(at.y + y) * dst->Width() + at.x,
                            from + static_cast<size_t>(r.top + y) * src->Width() + r.left, static_cast<size_t>(w) * 4);
            }
            // A texture keeps a second copy in GL, so only the rows just changed, from at.y up to
            // but not including at.y + h, are sent there.
            if (dst->Store() == SurfaceStore::kTexture) dst->Upload(at.y, at.y + h);
        } else if (srcInMemory) {
            // Memory to a GL-only surface: through the texture path when it is a texture level.
            if (dst->Store() != SurfaceStore::kTexture) return D3DERR_INVALIDCALL;
            std::vector<uint8_t>& bytes = uploadScratch_;
            try {
                if (bytes.size() < static_cast<size_t>(w) * h * 4) bytes.resize(static_cast<size_t>(w) * h * 4);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
            // Repacks ARGB words as the R, G, B, A bytes GL is told to expect: 0x80102030 becomes
            // 10 20 30 80 (hex). Rows are packed without gaps, which fits GL's default alignment
            // of 4 as each pixel has four bytes.
            for (int y = 0; y < h; ++y) {
                const uint32_t* row = from + static_cast<size_t>(r.top + y) * src->Width() + r.left;
                uint8_t* out = bytes.data() + static_cast<size_t>(y) * w * 4;
                for (int x = 0; x < w; ++x) {
                    out[4 * x] = static_cast<uint8_t>(row[x] >> 16);
                    out[4 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
                    out[4 * x + 2] = static_cast<uint8_t>(row[x]);
                    out[4 * x + 3] = static_cast<uint8_t>(row[x] >> 24);
                }
            }
            cache_.BindTexture(dst->Container()->Texture());
            gl.TexSubImage2D(GL_TEXTURE_2D, dst->Level(), at.x, at.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        } else {
            // GL to GL: a blit (multisampled sources resolved first).
            const GLuint target = FramebufferOf(dst, nullptr);
            if (!target || !BindForRead(src)) return D3DERR_INVALIDCALL;
            // Both the lookup and the resolve in BindForRead may have bound another framebuffer
            // for drawing, so the destination is bound only now.
            cache_.BindDrawFramebuffer(target);
            cache_.Scissor(false, RectState{});
            cache_.ColorMask(ColorMaskState{});
            // Into a supersampled surface every sample of a pixel takes the pixel's colour.
            const GLint k = dst->Scale();
            // The source rectangle is in pixels, since BindForRead has already resolved any
            // supersampling; only the destination is scaled. With k 2, a rectangle 4 wide placed
            // at x 10 covers samples 20 to 28.
            gl.BlitFramebuffer(r.left, r.top, r.right, r.bottom, at.x * k, at.y * k, (at.x + w) * k, (at.y + h) * k,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    return D3D_OK;
}

// A null target keeps the current one, but a null depth surface unbinds depth. Nothing changes if
// the pair is refused. On success the viewport goes back to the full target, even when the target
// is the same as before.
HRESULT GlDevice::SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) {
    GlSurface* target = pRenderTarget ? AsSurface(pRenderTarget) : renderTarget_;
    GlSurface* depth = AsSurface(pNewZStencil);
    const D3DChecks::SurfaceFacts depthFacts = depth ? depth->Facts() : D3DChecks::SurfaceFacts{};
    const HRESULT checked = D3DChecks::CheckRenderTargetChange(target->Facts(), depth ? &depthFacts : nullptr);
    if (FAILED(checked)) return checked;
    Rebind(renderTarget_, target);
    Rebind(depthStencil_, depth);
    ResetViewportToTarget();
    return D3D_OK;
}

HRESULT GlDevice::GetRenderTarget(IDirect3DSurface8** ppRenderTarget) {
    return D3DChecks::HandOut<IDirect3DSurface8>(renderTarget_, ppRenderTarget, D3DERR_INVALIDCALL);
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) {
    return D3DChecks::HandOut<IDirect3DSurface8>(depthStencil_, ppZStencilSurface, D3DERR_NOTFOUND);
}

// Scenes are bookkeeping only: the flag catches unpaired calls, and no GL work starts or ends
// here.
HRESULT GlDevice::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// Clears the chosen buffers inside the viewport, one scissored glClear for each rectangle. Bad
// flags are refused before the loss check, so they fail on a lost device as well. A lost device,
// or a target that cannot be bound, otherwise counts as success.
HRESULT GlDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_STENCIL) && !depthStencil_->Info().stencil) return D3DERR_INVALIDCALL;
    if (Lost()) return D3D_OK;
    if (!BindTarget()) return D3D_OK;
    const D3DVIEWPORT8& vp = state_.viewport;
    const D3DRECT viewRect{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                           static_cast<LONG>(vp.Y + vp.Height)};
    // The colour is first brought to what the target's format can hold, so that a clear and a draw
    // of the same colour agree even if GL stores more bits.
    const uint32_t color = QuantizeColor(renderTarget_->Format(), Color);
    GlFunctions& gl = Gl();
    GLbitfield mask = 0;
    if (Flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        gl.ClearColor(static_cast<float>((color >> 16) & 255) / 255.0f, static_cast<float>((color >> 8) & 255) / 255.0f,
                      static_cast<float>(color & 255) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
        // glClear obeys the write masks for colour, depth and stencil. Each part that is cleared
        // therefore has its mask opened first, through the cache so that it stays in step.
        cache_.ColorMask(ColorMaskState{});
    }
    if (Flags & D3DCLEAR_ZBUFFER) {
        mask |= GL_DEPTH_BUFFER_BIT;
        const float z = Z < 0.0f ? 0.0f : (Z > 1.0f ? 1.0f : Z);
        // OpenGL ES has only the float version and desktop 3.3 core guarantees only the double
        // one, so whichever was loaded is used.
        if (gl.ClearDepthf) {
            gl.ClearDepthf(z);
        } else if (gl.ClearDepth) {
            gl.ClearDepth(z);
        }
        DepthState depth;
        depth.write = true;
        cache_.Depth(depth);
    }
    if (Flags & D3DCLEAR_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
        // Bits the format cannot hold are cut off: with a maximum of 255, a value of 0x1FF clears
        // to 0xFF.
        gl.ClearStencil(static_cast<GLint>(Stencil & D3DFormats::MaxStencilValue(depthStencil_->Format())));
        StencilState stencil;
        cache_.Stencil(stencil);
    }
    if (mask == 0) return D3D_OK;
    // Without an array the viewport is cleared once, whatever Count says. An array with Count 0
    // clears nothing.
    const DWORD rectCount = pRects ? Count : 1;
    for (DWORD i = 0; i < rectCount; ++i) {
        D3DRECT r = pRects ? pRects[i] : viewRect;
        // Each rectangle is cut to the viewport and the target: x from -10 to 700 in a 640 wide
        // viewport at 0 becomes 0 to 640. One that ends up empty is skipped, as its negative size
        // would be an error in GL.
        r.x1 = std::max(r.x1, viewRect.x1);
        r.y1 = std::max(r.y1, viewRect.y1);
        r.x2 = std::min({r.x2, viewRect.x2, static_cast<LONG>(renderTarget_->Width())});
        r.y2 = std::min({r.y2, viewRect.y2, static_cast<LONG>(renderTarget_->Height())});
        if (r.x1 >= r.x2 || r.y1 >= r.y2) continue;
        const LONG scale = renderTarget_->Scale();
        // GL wants position and size, in samples: x from 10 to 20 with scale 2 gives position 20
        // and width 20.
        cache_.Scissor(true, RectState{r.x1 * scale, r.y1 * scale, (r.x2 - r.x1) * scale, (r.y2 - r.y1) * scale});
        gl.Clear(mask);
    }
    // The scissor and masks set above are no longer those of the render states, so the pixel group
    // counts as changed.
    pixelGeneration_ = NextGeneration();
    return D3D_OK;
}

// Shows the whole back buffer; the rectangles, window and region passed in are ignored. The
// context is checked first, so that a loss since the last poll is reported now. Apart from a loss,
// a frame that cannot be shown is dropped and the call still succeeds, so the application keeps
// running.
HRESULT GlDevice::Present(const RECT*, const RECT*, HWND, const void*) {
    CheckContext();
    if (Lost()) return D3DERR_DEVICELOST;
    const GLuint read = BindForRead(backBuffer_);
    if (!read) return D3D_OK;
    if (CurrentWindow()) {
        PresentToWindow(read);
        NoteFramePresented();
        return D3D_OK;
    }
    D3DOutput::Presenter* presenter = D3DOutput::GetPresenter();
    if (!presenter) return D3D_OK;
    const size_t n = static_cast<size_t>(backBuffer_->Width()) * backBuffer_->Height();
    try {
        // Allocated only when the back buffer's size has changed.
        if (frame_.size() != n) frame_.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return D3D_OK;
    }
    if (!ReadSurface(backBuffer_, frame_.data())) return D3D_OK;
    // The pointer leads into frame_, which the next Present overwrites, so the picture is good
    // only until then.
    presenter->PresentFrame(D3DOutput::Frame{frame_.data(), backBuffer_->Width(), backBuffer_->Height(),
                                             backBuffer_->Width()});
    return D3D_OK;
}

// Draws the resolved back buffer into the window and swaps. CurrentWindow must not be null, which
// Present has checked. Without a drawableSize hook the window is taken to be as large as the back
// buffer.
void GlDevice::PresentToWindow(GLuint readFramebuffer) {
    const WindowContext* window = CurrentWindow();
    unsigned width = static_cast<unsigned>(backBuffer_->Width()), height = static_cast<unsigned>(backBuffer_->Height());
    if (window->drawableSize) window->drawableSize(window->user, &width, &height);
    // The picture keeps its aspect inside the drawable, centred, with black around it.
    const double sx = static_cast<double>(width) / backBuffer_->Width();
    const double sy = static_cast<double>(height) / backBuffer_->Height();
    // The smaller factor makes both sides fit: 640x480 in a 1920x1080 drawable has factors 3 and
    // 2.25, so the picture is 1440x1080 at x 240, y 0.
    const double scale = std::min(sx, sy);
    const GLint w = static_cast<GLint>(backBuffer_->Width() * scale), h = static_cast<GLint>(backBuffer_->Height() * scale);
    const GLint x = (static_cast<GLint>(width) - w) / 2, y = (static_cast<GLint>(height) - h) / 2;
    GlFunctions& gl = Gl();
    cache_.BindDrawFramebuffer(0);
    cache_.Scissor(false, RectState{});
    cache_.ColorMask(ColorMaskState{});
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Clearing the whole window first gives the black bars and removes what an earlier frame left
    // there.
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    // Our rows run top-down; the window's run bottom-up.
    gl.BlitFramebuffer(0, 0, backBuffer_->Width(), backBuffer_->Height(), x, y + h, x + w, y, GL_COLOR_BUFFER_BIT,
                       scale == 1.0 ? GL_NEAREST : GL_LINEAR);
    if (window->swap) window->swap(window->user);
}

// Stores one matrix and marks the vertex group as changed. An unknown transform returns before
// that, so a refused call leaves both state and generations alone. Only the first world matrix is
// supported.
HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    if (State == D3DTS_WORLD) {
        state_.world = *pMatrix;
    } else if (State == D3DTS_VIEW) {
        state_.view = *pMatrix;
        lightGeneration_ = NextGeneration();  // lights are kept in camera space
    } else if (State == D3DTS_PROJECTION) {
        state_.projection = *pMatrix;
    } else if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7) {
        state_.texture[State - D3DTS_TEXTURE0] = *pMatrix;
    } else {
        return D3DERR_INVALIDCALL;
    }
    vertexGeneration_ = NextGeneration();
    return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    if (State == D3DTS_WORLD) {
        *pMatrix = state_.world;
    } else if (State == D3DTS_VIEW) {
        *pMatrix = state_.view;
    } else if (State == D3DTS_PROJECTION) {
        *pMatrix = state_.projection;
    } else if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7) {
        *pMatrix = state_.texture[State - D3DTS_TEXTURE0];
    } else {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT8* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    // Summed in 64 bits, because X 0xFFFFFFFF with Width 2 would wrap to 1 and pass as inside the
    // target.
    const uint64_t right = static_cast<uint64_t>(pViewport->X) + pViewport->Width;
    const uint64_t bottom = static_cast<uint64_t>(pViewport->Y) + pViewport->Height;
    // The depth range is tested as a negated condition so that a NaN, for which every comparison
    // is false, is refused as well.
    if (right > static_cast<uint64_t>(renderTarget_->Width()) || bottom > static_cast<uint64_t>(renderTarget_->Height()) ||
        !(pViewport->MinZ >= 0.0f && pViewport->MaxZ <= 1.0f && pViewport->MinZ <= pViewport->MaxZ)) {
        return D3DERR_INVALIDCALL;
    }
    state_.viewport = *pViewport;
    vertexGeneration_ = NextGeneration();
    return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT8* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    *pViewport = state_.viewport;
    return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL8* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    state_.material = *pMaterial;
    // Material colours belong to the same group as the lights, so the matrices need not be handled
    // again.
    lightGeneration_ = NextGeneration();
    return D3D_OK;
}

HRESULT GlDevice::GetMaterial(D3DMATERIAL8* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    *pMaterial = state_.material;
    return D3D_OK;
}

HRESULT GlDevice::SetLight(DWORD Index, const D3DLIGHT8* pLight) {
    if (!pLight || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL || pLight->Range < 0.0f) {
        return D3DERR_INVALIDCALL;
    }
    // Lights are kept in an array reaching up to the highest index used, so the limit bounds its
    // size: setting light 5 first creates six entries.
    if (Index > kMaxLightIndex) return D3DERR_INVALIDCALL;
    if (Index >= state_.lights.size()) state_.lights.resize(static_cast<size_t>(Index) + 1);
    // Only the description is replaced; whether the light is on stays as it was.
    state_.lights[Index].light = *pLight;
    lightGeneration_ = NextGeneration();
    return D3D_OK;
}

HRESULT GlDevice::GetLight(DWORD Index, D3DLIGHT8* pLight) {
    if (!pLight || Index >= state_.lights.size()) return D3DERR_INVALIDCALL;
    *pLight = state_.lights[Index].light;
    return D3D_OK;
}

HRESULT GlDevice::LightEnable(DWORD Index, BOOL Enable) {
    if (Index > kMaxLightIndex) return D3DERR_INVALIDCALL;
    if (Index >= state_.lights.size()) {
        // Enabling a light never set gives the platform's default: white, directional, along +z.
        state_.lights.resize(static_cast<size_t>(Index) + 1);
        // The reference is taken after the resize, which may have moved the array.
        D3DLIGHT8& l = state_.lights[Index].light;
        l = D3DLIGHT8{};
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        l.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    }
    state_.lights[Index].enabled = Enable != 0;
    lightGeneration_ = NextGeneration();
    return D3D_OK;
}

HRESULT GlDevice::GetLightEnable(DWORD Index, BOOL* pEnable) {
    if (!pEnable || Index >= state_.lights.size()) return D3DERR_INVALIDCALL;
    *pEnable = state_.lights[Index].enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    if (State >= kD3DRenderStateCount) return D3DERR_INVALIDCALL;
    // Applications often set the same value again. Returning early keeps the generations, and with
    // them the work already done for this state, valid.
    if (state_.renderStates[State] == Value) return D3D_OK;
    state_.renderStates[State] = Value;
    // Render states are not sorted by what they affect, so any change counts for all three groups.
    vertexGeneration_ = NextGeneration();
    lightGeneration_ = NextGeneration();
    pixelGeneration_ = NextGeneration();
    return D3D_OK;
}

HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (!pValue || State >= kD3DRenderStateCount) return D3DERR_INVALIDCALL;
    *pValue = state_.renderStates[State];
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
    if (Stage >= kD3DTextureStageCount) return D3DERR_INVALIDCALL;
    // Compared before the rebind, which overwrites the old pointer. Only stage 0 marks a change;
    // the other stages are stored and can be read back.
    if (Stage == 0 && state_.textures[0] != pTexture) pixelGeneration_ = NextGeneration();
    Rebind(state_.textures[Stage], static_cast<GlTexture*>(pTexture));
    return D3D_OK;
}

HRESULT GlDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
    if (!ppTexture || Stage >= kD3DTextureStageCount) return D3DERR_INVALIDCALL;
    *ppTexture = state_.textures[Stage];
    // The caller owns this reference. A stage with no texture gives null and still succeeds.
    if (*ppTexture) (*ppTexture)->AddRef();
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    if (Stage >= kD3DTextureStageCount || Type >= kD3DTextureStageStateCount) return D3DERR_INVALIDCALL;
    if (state_.stageStates[Stage][Type] == Value) return D3D_OK;
    state_.stageStates[Stage][Type] = Value;
    // As in SetTexture, the other stages are only stored. Stage 0 touches both the vertex and the
    // pixel group.
    if (Stage == 0) {
        vertexGeneration_ = NextGeneration();
        pixelGeneration_ = NextGeneration();
    }
    return D3D_OK;
}

HRESULT GlDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    if (!pValue || Stage >= kD3DTextureStageCount || Type >= kD3DTextureStageStateCount) return D3DERR_INVALIDCALL;
    *pValue = state_.stageStates[Stage][Type];
    return D3D_OK;
}

// The handle is taken as an FVF code, and one without a valid vertex layout is refused, so
// state_.fvf holds either 0 from the defaults or a code that passed this check.
HRESULT GlDevice::SetVertexShader(DWORD Handle) {
    if (!LayoutOf(Handle).valid) return D3DERR_INVALIDCALL;
    if (state_.fvf != Handle) vertexGeneration_ = NextGeneration();
    state_.fvf = Handle;
    return D3D_OK;
}

HRESULT GlDevice::GetVertexShader(DWORD* pHandle) {
    if (!pHandle) return D3DERR_INVALIDCALL;
    *pHandle = state_.fvf;
    return D3D_OK;
}

// There is only stream 0. Null unbinds the buffer, and the stride is stored unchecked.
HRESULT GlDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) {
    if (StreamNumber != 0) return D3DERR_INVALIDCALL;
    Rebind(stream_, static_cast<GlVertexBuffer*>(pStreamData));
    streamStride_ = Stride;
    return D3D_OK;
}

// Direct3D 8 gives the base vertex here and not with the draw call, so it is kept beside the
// buffer until the next SetIndices.
HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) {
    Rebind(indices_, static_cast<GlIndexBuffer*>(pIndexData));
    baseVertexIndex_ = BaseVertexIndex;
    return D3D_OK;
}

}  // namespace D3DGl
