#pragma once
// The GPU device object: the graphics interface's calls turned into OpenGL. State is kept as
// the reference device keeps it; each draw turns it into a program key, uniforms and the GL
// state the cache has not got yet. gl_device.cpp holds creation, targets, clears, copies and
// presentation; gl_draw.cpp the draws.

#include <memory>
#include <vector>

#include "platform/d3d/device_limits.h"
#include "platform/d3d/vertex_layout.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_programs.h"
#include "platform/gl/gl_resources.h"
#include "platform/gl/gl_state_cache.h"

namespace D3DGl {

class GlDirect3D;

using D3DLimits::kMaxActiveLights;
using D3DLimits::kMaxBufferBytes;
using D3DLimits::kMaxLightIndex;
using D3DLimits::kMaxPrimitiveCount;
using D3DLimits::SizeTooLarge;
// A windowed back buffer of size 0 without a window or a client-size query.
constexpr UINT kDefaultClientWidth = 640;
constexpr UINT kDefaultClientHeight = 480;
// Vertices and indices drawn from user memory go through one ring of this size, refilled
// from its start (with fresh storage) when a draw no longer fits.
constexpr GLsizeiptr kStreamBytes = 4 << 20;
// Framebuffer objects kept for (colour, depth) pairs; the oldest goes when more are needed.
constexpr size_t kMaxFramebuffers = 64;

struct LightSlot {
    D3DLIGHT8 light{};
    bool enabled = false;
};

struct DeviceState {
    DWORD renderStates[kD3DRenderStateCount] = {};
    DWORD stageStates[kD3DTextureStageCount][kD3DTextureStageStateCount] = {};
    D3DMATRIX world{}, view{}, projection{};
    D3DMATRIX texture[8] = {};
    D3DVIEWPORT8 viewport{};
    D3DMATERIAL8 material{};
    std::vector<LightSlot> lights;
    GlTexture* textures[kD3DTextureStageCount] = {};
    DWORD fvf = 0;

    DWORD Rs(D3DRENDERSTATETYPE s) const { return renderStates[s]; }
    float RsFloat(D3DRENDERSTATETYPE s) const;
    DWORD Ts(DWORD stage, D3DTEXTURESTAGESTATETYPE t) const { return stageStates[stage][t]; }
};

void ApplyPlatformDefaults(DeviceState& state, bool autoDepth);

// Where each element sits in a vertex of a given vertex format.
using D3DVertex::LayoutOf;
using D3DVertex::VertexLayout;

// A state generation never handed out before.
uint64_t NextGeneration();

struct FramebufferEntry {
    const GlSurface* color = nullptr;
    const GlSurface* depth = nullptr;
    GLuint framebuffer = 0;
    uint64_t lastUse = 0;
};

class GlDevice final : public GlRefCounted<IDirect3DDevice8> {
public:
    GlDevice(GlDirect3D* d3d, HWND window);
    ~GlDevice() override;

    HRESULT Initialize(const D3DPRESENT_PARAMETERS& params);

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const void* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture8** ppTexture) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer8** ppVertexBuffer) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer8** ppIndexBuffer) override;
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                               BOOL Lockable, IDirect3DSurface8** ppSurface) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                      IDirect3DSurface8** ppSurface) override;
    HRESULT CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** ppSurface) override;
    HRESULT CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                      IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL8* pMaterial) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT8* pLight) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT8* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetVertexShader(DWORD Handle) override;
    HRESULT GetVertexShader(DWORD* pHandle) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT MinIndex, UINT NumVertices, UINT StartIndex,
                                 UINT PrimitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertexIndices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;

    // For the resources.
    StateCache& Cache() { return cache_; }
    std::vector<uint8_t>& UploadScratch() { return uploadScratch_; }
    void ForgetSurface(const GlSurface* surface);
    void ForgetTexture(const GlTexture* texture);
    void ForgetBuffer(GLuint buffer);
    // Reads a GL surface whole as ARGB rows (multisampled ones resolved first).
    bool ReadSurface(GlSurface* surface, uint32_t* argb);
    void Lose(int lostFrames);
    // Tests: deletes every GL object behind the device's back, as a lost context does.
    void DestroyContextObjectsForTest();

private:
    // Where a draw's vertices and indices come from.
    struct DrawSource {
        GLuint vertexBuffer = 0;
        GLintptr vertexOffset = 0;  // bytes to the vertex numbered 0 by the indices
        UINT stride = 0;
        GLuint indexBuffer = 0;
        GLintptr indexOffset = 0;
        bool index32 = false;
        bool indexed = false;
    };

    HRESULT CreateSwapChainSurfaces(const D3DPRESENT_PARAMETERS& params);
    void ReleaseBindings();
    void ResetViewportToTarget();
    bool Lost() const { return lostFrames_ > 0 || needsReset_; }
    // True when the context is lost now; its objects are dropped the first time.
    bool CheckContext();
    void MakeContextObjects();
    void DropContextObjects();
    bool RemakeContextObjects();
    // The framebuffer of a (colour, depth) pair, made on first use; 0 when GL refuses it.
    GLuint FramebufferOf(const GlSurface* color, const GlSurface* depth);
    void AttachColor(const GlSurface* color, GLenum target);
    // Binds the current target for drawing; false when it cannot be drawn to.
    bool BindTarget();
    // Binds a surface for reading (resolving a multisampled one); 0 when it cannot be read.
    GLuint BindForRead(GlSurface* surface);
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const DrawSource& source);
    bool ApplyDrawState(const VertexLayout& layout, Program*& program);
    void SendUniforms(Program& program, const VertexLayout& layout);
    void BindVertices(const VertexLayout& layout, const DrawSource& source);
    // Copies user memory into the stream ring; the offset of the copy, or -1.
    GLintptr Stream(GLuint buffer, GLenum target, GLintptr& head, const void* data, size_t bytes);
    void PresentToWindow(GLuint readFramebuffer);

    std::shared_ptr<DeviceLink> link_;
    GlDirect3D* d3d_;
    HWND window_;
    D3DPRESENT_PARAMETERS params_{};
    GlSurface* backBuffer_ = nullptr;
    GlSurface* autoDepth_ = nullptr;
    GlSurface* renderTarget_ = nullptr;
    GlSurface* depthStencil_ = nullptr;
    GlVertexBuffer* stream_ = nullptr;
    UINT streamStride_ = 0;
    GlIndexBuffer* indices_ = nullptr;
    UINT baseVertexIndex_ = 0;
    DeviceState state_;
    bool inScene_ = false;
    int lostFrames_ = 0;
    bool needsReset_ = false;
    // The context went away: every GL name held is forgotten until Reset remakes them.
    bool contextDead_ = false;

    StateCache cache_;
    GLuint vertexArray_ = 0;
    GLuint streamVertices_ = 0, streamIndices_ = 0;
    GLintptr streamVertexHead_ = 0, streamIndexHead_ = 0;
    GLuint readFramebuffer_ = 0;
    std::vector<FramebufferEntry> framebuffers_;
    uint64_t framebufferClock_ = 0;
    // Generations of the state groups, so programs are sent only what changed since. They come
    // from one counter for all devices: programs outlive devices.
    uint64_t vertexGeneration_ = NextGeneration(), lightGeneration_ = NextGeneration(),
             pixelGeneration_ = NextGeneration();
    // The vertex arrays last set up, so repeated draws of one buffer set nothing.
    struct BoundVertices {
        GLuint buffer = 0;
        GLintptr offset = -1;
        UINT stride = 0;
        DWORD fvf = 0;
        DWORD texIndex = 0;
    } boundVertices_;
    std::vector<uint8_t> uploadScratch_;
    std::vector<uint8_t> readBytes_;
    std::vector<uint8_t> indexScratch_;
    std::vector<uint32_t> frame_;
};

}  // namespace D3DGl
