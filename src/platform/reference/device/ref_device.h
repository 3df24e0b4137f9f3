#pragma once
// The software reference device: resource creation, render targets, scenes, clears, state and
// draws. Draws run immediately on the calling thread (rows shared with the raster workers).

#include <memory>
#include <string>
#include <vector>

#include "platform/reference/pipeline/draw_batch.h"
#include "platform/reference/device/device_state.h"
#include "platform/reference/device/ref_object.h"
#include "platform/reference/device/ref_resources.h"
#include "platform/reference/reference.h"

namespace D3DReference {

class RefDirect3D;

class RefDevice final : public RefCounted<IDirect3DDevice8> {
public:
    RefDevice(RefDirect3D* d3d, const AdapterDescription& adapter, HWND window);
    ~RefDevice() override;

    // Creates the back buffer and automatic depth surface; D3DERR_INVALIDCALL when the parameters
    // ask for something the adapter does not offer.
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

    std::string Describe() const override;

    // Draws what waits in the batch; called before anything reads or changes pixels, a
    // resource's memory or the target.
    void FinishDraws();
    // FinishDraws of every device alive (devices are made and used on one thread).
    static void FinishEveryDevice();

    // Controls reached through reference.h.
    void Lose(int lostFrames);
    void EnableLog(bool enable) { logging_ = enable; }
    std::vector<std::string>& Log() { return log_; }
    // Adds a line to the call log when it is on; resources log their locks through it.
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    // The batch draws go into.
    DrawBatch& Batch() { return batches_[recording_]; }
    // Starts filling the current batch on the raster threads without waiting (the draws of
    // the next one are set up meanwhile), after the one before it has finished.
    void HandOverDraws();
    void WaitForHandedOver();
    // One draw of triangles: vertices from base (stride apart, `available` of them readable,
    // unknown for user memory) picked by 16- or 32-bit indices.
    HRESULT DrawTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT stride,
                          size_t available, const void* indices, bool index32, UINT minIndex, UINT numVertices);
    HRESULT CreateSwapChainSurfaces(const D3DPRESENT_PARAMETERS& params);
    void ReleaseBindings();
    void ResetViewportToTarget();

    std::shared_ptr<DeviceLink> link_;
    RefDirect3D* d3d_;
    AdapterDescription adapter_;
    HWND window_;
    D3DPRESENT_PARAMETERS params_{};
    RefSurface* backBuffer_ = nullptr;
    RefSurface* autoDepth_ = nullptr;
    RefSurface* renderTarget_ = nullptr;
    RefSurface* depthStencil_ = nullptr;
    RefVertexBuffer* stream_ = nullptr;
    UINT streamStride_ = 0;
    RefIndexBuffer* indices_ = nullptr;
    UINT baseVertexIndex_ = 0;
    DeviceState state_;
    bool inScene_ = false;
    int lostFrames_ = 0;
    bool needsReset_ = false;
    bool logging_ = false;
    std::vector<std::string> log_;
    std::vector<uint32_t> resolved_;  // the presented picture of a multisampled back buffer
    // Draws and clears not yet drawn: the batch of the current target, and the one before it,
    // which may still be filling on the raster threads (HandOverDraws).
    DrawBatch batches_[2];
    int recording_ = 0;
};

}  // namespace D3DReference
