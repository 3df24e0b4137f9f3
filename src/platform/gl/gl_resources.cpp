/*
 * Implements textures, surfaces and vertex and index buffers on top of OpenGL, with the calling
 * rules of Direct3D 8. Colour that has a memory copy is held as 32-bit ARGB; a lock hands out
 * either that copy or a re-encoded one in the caller's format, and the unlock decodes the written
 * part and uploads it. Render targets have no memory copy and are read back for a lock. The shared
 * DeviceLink ties everything together: its device pointer is null once the device is gone, its
 * lists let GL objects be remade, and its count tracks default-pool resources. Construction only
 * registers a resource; CreateGl or Allocate must follow to give it GL storage.
 */
#include "platform/gl/gl_resources.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d/argument_checks.h"
#include "platform/gl/gl_device_impl.h"

namespace D3DGl {
namespace {

HRESULT ReturnDevice(const std::shared_ptr<DeviceLink>& link, IDirect3DDevice8** ppDevice) {
    return D3DChecks::HandOut<IDirect3DDevice8>(link ? link->device : nullptr, ppDevice, D3DERR_INVALIDCALL);
}

// Calls come in pairs, +1 from a constructor and -1 from the destructor, with the same pool. An
// unpaired call would leave the count wrong for good, and Reset depends on it.
void CountDefault(const std::shared_ptr<DeviceLink>& link, D3DPOOL pool, int delta) {
    if (link && pool == D3DPOOL_DEFAULT) link->defaultPoolResources += delta;
}

// The reference device's widening of 5-, 6- and 4-bit channels (top bits repeated).
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
// Repeating the top bits makes the full range reach 255: 63 gives 252 | 3 = 255, and 33 gives 132
// | 2 = 134.
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
// Multiplying by 17 writes the four bits into both halves of the byte: 10 (0xA) becomes 170
// (0xAA).
inline uint32_t Expand4(uint32_t v) { return v * 17; }
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Expects v to fit in 16 bits, because the topmost field of R5G6B5 and A4R4G4B4 is shifted down
// without a mask. Formats without alpha come out opaque. A format not listed decodes to 0.
uint32_t Decode16(D3DFORMAT format, uint32_t v) {
    switch (format) {
        case D3DFMT_R5G6B5: return Argb(255, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31));
        case D3DFMT_X1R5G5B5: return Argb(255, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
        case D3DFMT_A1R5G5B5:
            return Argb((v & 0x8000) ? 255 : 0, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
        case D3DFMT_A4R4G4B4:
            return Argb(Expand4(v >> 12), Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15));
        default: return 0;
    }
}

// Drops the low bits of each channel without rounding. For R5G6B5, 0xFF8040C0 keeps 16, 16 and 24
// and packs to 0x8218; Decode16 turns that back into 0xFF8441C6, which then survives further round
// trips unchanged. The single alpha bit of A1R5G5B5 is set from alpha 128 upwards.
uint32_t Encode16(D3DFORMAT format, uint32_t c) {
    const uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    switch (format) {
        case D3DFMT_R5G6B5: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        case D3DFMT_X1R5G5B5: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        case D3DFMT_A1R5G5B5: return ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        case D3DFMT_A4R4G4B4: return ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
        default: return 0;
    }
}

// ARGB (bytes B, G, R, A in memory) to GL's R, G, B, A bytes.
void ToRgbaBytes(const uint32_t* src, uint8_t* dst, int n) {
    // Shifts pick the channels, so 0x80FF4020 is written as the bytes FF 40 20 80.
    for (int i = 0; i < n; ++i) {
        const uint32_t c = src[i];
        dst[4 * i] = static_cast<uint8_t>(c >> 16);
        dst[4 * i + 1] = static_cast<uint8_t>(c >> 8);
        dst[4 * i + 2] = static_cast<uint8_t>(c);
        dst[4 * i + 3] = static_cast<uint8_t>(c >> 24);
    }
}

// Errors left by earlier calls must not be taken for the allocation's.
void DrainErrors() {
    // The limit of 16 keeps a context that goes on reporting errors from holding the loop forever.
    for (int i = 0; i < 16 && Gl().GetError() != GL_NO_ERROR; ++i) {
    }
}

// Any format not named here, including those that need stencil, gets 24-bit depth with 8-bit
// stencil.
GLenum DepthInternalFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_D16:
        case D3DFMT_D16_LOCKABLE: return GL_DEPTH_COMPONENT16;
        case D3DFMT_D32: return GL_DEPTH_COMPONENT32F;
        default: return GL_DEPTH24_STENCIL8;
    }
}

}  // namespace

bool FormatHasAlpha(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4;
}

// Zero means the colour keeps 8 bits per channel. The formats with a nonzero mode must be the ones
// Encode16 and Decode16 handle, since QuantizeColor uses this result to decide whether to call
// them.
int QuantizeModeOf(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_R5G6B5: return 1;
        case D3DFMT_X1R5G5B5: return 2;
        case D3DFMT_A1R5G5B5: return 3;
        case D3DFMT_A4R4G4B4: return 4;
        default: return 0;
    }
}

// A 16-bit format is quantized by a round trip through its own encoding, so the result equals what
// a lock and unlock would leave. The other formats lose at most their alpha, which is forced to
// 255 when the format has none.
uint32_t QuantizeColor(D3DFORMAT format, uint32_t argb) {
    if (QuantizeModeOf(format) != 0) return Decode16(format, Encode16(format, argb));
    return FormatHasAlpha(format) ? argb : (argb | 0xFF000000u);
}

void DecodeRow(D3DFORMAT format, const uint8_t* src, uint32_t* dst, int n) {
    switch (format) {
        case D3DFMT_A8R8G8B8: std::memcpy(dst, src, static_cast<size_t>(n) * 4); break;
        case D3DFMT_X8R8G8B8:
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            // The unused top byte may hold anything, so it is overwritten to keep the decoded
            // pixel opaque.
            for (int i = 0; i < n; ++i) dst[i] |= 0xFF000000u;
            break;
        case D3DFMT_R8G8B8:
            // Three-byte pixels lie in memory as blue, green, red, so the third byte is the red
            // one.
            for (int i = 0; i < n; ++i) dst[i] = Argb(255, src[3 * i + 2], src[3 * i + 1], src[3 * i]);
            break;
        default:
            // The two bytes are joined low byte first, which also avoids any alignment demand on
            // src.
            for (int i = 0; i < n; ++i) dst[i] = Decode16(format, static_cast<uint32_t>(src[2 * i] | (src[2 * i + 1] << 8)));
            break;
    }
}

// The inverse of DecodeRow, with the same byte order; channels are cut to the format's width, so a
// 16-bit row does not return the exact ARGB it came from.
void EncodeRow(D3DFORMAT format, const uint32_t* src, uint8_t* dst, int n) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: std::memcpy(dst, src, static_cast<size_t>(n) * 4); break;
        case D3DFMT_R8G8B8:
            for (int i = 0; i < n; ++i) {
                dst[3 * i] = static_cast<uint8_t>(src[i]);
                dst[3 * i + 1] = static_cast<uint8_t>(src[i] >> 8);
                dst[3 * i + 2] = static_cast<uint8_t>(src[i] >> 16);
            }
            break;
        default:
            for (int i = 0; i < n; ++i) {
                const uint32_t v = Encode16(format, src[i]);
                dst[2 * i] = static_cast<uint8_t>(v);
                dst[2 * i + 1] = static_cast<uint8_t>(v >> 8);
            }
            break;
    }
}

// ---- GlSurface

GlSurface::GlSurface(std::shared_ptr<DeviceLink> link, GlTexture* container, int level, UINT width, UINT height,
                     D3DFORMAT format, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE multiSample, bool lockable,
                     bool countsForReset, SurfaceStore store)
    : link_(std::move(link)),
      container_(container),
      level_(level),
      width_(width),
      height_(height),
      format_(format),
      info_(D3DFormats::GetFormatInfo(format)),
      usage_(usage),
      pool_(pool),
      multiSample_(multiSample),
      lockable_(lockable),
      countsForReset_(countsForReset),
      store_(store) {
    // Render-target texture levels and renderbuffers get no memory copy. Other methods rely on
    // this: an empty pixels_ means the content is in GL only.
    const bool inMemory = store == SurfaceStore::kMemory ||
                          (store == SurfaceStore::kTexture && !(usage & D3DUSAGE_RENDERTARGET));
    // Colour starts opaque black where the format has no alpha, transparent black otherwise.
    if (inMemory) pixels_.assign(static_cast<size_t>(width) * height, FormatHasAlpha(format) ? 0u : 0xFF000000u);
    // Texture levels stay off the list because their texture is tracked and remakes them. What can
    // throw comes before the count below, so a failed construction leaves the count as it was.
    if (!container_) Track(link_->surfaces, this);
    if (countsForReset_) CountDefault(link_, pool_, +1);
}

// GL names are deleted only while the device is alive; afterwards there is nothing left to delete
// them from. The device is told first, so it can drop its own mentions of this surface.
GlSurface::~GlSurface() {
    if (GlDevice* device = link_->device) {
        device->ForgetSurface(this);
        if (renderbuffer_) Gl().DeleteRenderbuffers(1, &renderbuffer_);
        if (resolve_) Gl().DeleteRenderbuffers(1, &resolve_);
    }
    if (!container_) Untrack(link_->surfaces, this);
    if (countsForReset_) CountDefault(link_, pool_, -1);
}

// Memory surfaces need no GL object, and texture levels get their storage from
// GlTexture::CreateGl, so both succeed at once. On failure the names stay set and the destructor
// deletes them.
bool GlSurface::CreateGl() {
    if (store_ != SurfaceStore::kRenderbuffer && store_ != SurfaceStore::kDepth) return true;
    GlFunctions& gl = Gl();
    DrainErrors();
    const GLenum internal = store_ == SurfaceStore::kDepth ? DepthInternalFormat(format_) : GL_RGBA8;
    const GLsizei scale = Scale();
    gl.GenRenderbuffers(1, &renderbuffer_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    // With a scale of 2, a 640x480 surface gets 1280x960 samples of storage.
    gl.RenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(width_) * scale,
                           static_cast<GLsizei>(height_) * scale);
    // Only colour needs the pixel-sized copy, as depth is not read back.
    if (scale > 1 && store_ == SurfaceStore::kRenderbuffer) {
        gl.GenRenderbuffers(1, &resolve_);
        gl.BindRenderbuffer(GL_RENDERBUFFER, resolve_);
        gl.RenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
    }
    return gl.GetError() == GL_NO_ERROR;
}

// A level has no life of its own: its references go to the texture, which owns it. The surface's
// own refs_ matters only without a container.
ULONG GlSurface::AddRef() {
    if (container_) return container_->AddRef();
    return ++refs_;
}

ULONG GlSurface::Release() {
    // This may destroy the texture and this level with it, so no member may be touched after the
    // call.
    if (container_) return container_->Release();
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT GlSurface::GetDevice(IDirect3DDevice8** ppDevice) { return ReturnDevice(link_, ppDevice); }

// Reports the size in pixels, not the larger supersampled storage.
HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* pDesc) {
    return D3DChecks::DescribeSurface(format_, usage_, pool_, multiSample_, width_, height_, info_->bytesPerPixel,
                                      pDesc);
}

// Only one lock can be open per surface. The lock state is written after everything that can fail,
// so a refused lock leaves the surface unlocked, and UnlockRect depends on the rectangle and flags
// recorded here.
HRESULT GlSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    // Depth lives in GL only, and OpenGL ES cannot read it back.
    if (!pLockedRect || locked_ || !lockable_ || !info_->colour) return D3DERR_INVALIDCALL;
    RECT r{};
    const HRESULT inside = D3DChecks::CheckLockRect(pRect, width_, height_, &r);
    if (FAILED(inside)) return inside;
    const bool inGlOnly = pixels_.empty();
    if (inGlOnly) {
        // A render target is read back whole; what the caller writes into it is not sent back.
        GlDevice* device = link_->device;
        if (!device) return D3DERR_INVALIDCALL;
        try {
            pixels_.assign(static_cast<size_t>(width_) * height_, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        if (!device->ReadSurface(this, pixels_.data())) {
            // Emptying the copy again keeps the surface recognisable as GL-only, so the next lock
            // repeats the read.
            pixels_.clear();
            return D3DERR_INVALIDCALL;
        }
    }
    const uint32_t bpp = info_->bytesPerPixel;
    const size_t pitch = static_cast<size_t>(width_) * bpp;
    // These two formats have the same layout as the decoded pixels, so the caller can write
    // straight into them.
    lockDirect_ = (format_ == D3DFMT_A8R8G8B8 || format_ == D3DFMT_X8R8G8B8);
    uint8_t* base = nullptr;
    if (lockDirect_) {
        base = reinterpret_cast<uint8_t*>(pixels_.data());
    } else {
        try {
            lockBytes_.assign(pitch * height_, 0);
        } catch (const std::bad_alloc&) {
            if (inGlOnly) pixels_.clear();
            return E_OUTOFMEMORY;
        }
        // Only the rows of the rectangle are encoded, but at full width, so that the pitch and
        // offsets match a lock of the whole surface.
        for (LONG y = r.top; y < r.bottom; ++y) {
            EncodeRow(format_, pixels_.data() + static_cast<size_t>(y) * width_,
                      lockBytes_.data() + pitch * static_cast<size_t>(y), static_cast<int>(width_));
        }
        base = lockBytes_.data();
    }
    locked_ = true;
    // Marking the lock read-only makes UnlockRect throw the temporary copy away instead of
    // treating it as new content.
    lockFlags_ = Flags | (inGlOnly ? D3DLOCK_READONLY : 0);
    lockRect_ = r;
    pLockedRect->Pitch = static_cast<INT>(pitch);
    // The pointer is to the rectangle's top left corner. For a 64-pixel wide R5G6B5 surface the
    // pitch is 128, so left 4 and top 2 give 2 * 128 + 4 * 2 = 264 bytes.
    pLockedRect->pBits = base + pitch * static_cast<size_t>(r.top) + static_cast<size_t>(r.left) * bpp;
    return D3D_OK;
}

// Takes changes back from the lock: the written rectangle is decoded into pixels_ where needed,
// then sent to GL for texture levels.
HRESULT GlSurface::UnlockRect() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    const bool inGlOnly = store_ == SurfaceStore::kRenderbuffer || (usage_ & D3DUSAGE_RENDERTARGET);
    if (lockFlags_ & D3DLOCK_READONLY) {
        lockBytes_.clear();
        // The read-back copy is freed, so the next lock fetches what has been drawn since.
        // Memory-backed surfaces keep their pixels.
        if (inGlOnly) {
            pixels_.clear();
            pixels_.shrink_to_fit();
        }
        return D3D_OK;
    }
    const RECT& r = lockRect_;
    const int n = static_cast<int>(r.right - r.left);
    if (lockDirect_) {
        // A direct lock lets the caller write any value in the unused byte. It must be opaque
        // again because GL stores the pixel with a real alpha channel.
        const bool opaque = format_ == D3DFMT_X8R8G8B8;
        for (LONG y = r.top; y < r.bottom && opaque; ++y) {
            uint32_t* row = pixels_.data() + static_cast<size_t>(y) * width_ + r.left;
            for (int i = 0; i < n; ++i) row[i] |= 0xFF000000u;
        }
    } else {
        const size_t pitch = static_cast<size_t>(width_) * info_->bytesPerPixel;
        for (LONG y = r.top; y < r.bottom; ++y) {
            // Only the locked columns are decoded; pixels beside them keep their full values.
            DecodeRow(format_, lockBytes_.data() + pitch * static_cast<size_t>(y) + static_cast<size_t>(r.left) * info_->bytesPerPixel,
                      pixels_.data() + static_cast<size_t>(y) * width_ + r.left, n);
        }
        lockBytes_.clear();
        lockBytes_.shrink_to_fit();
    }
    // Plain memory surfaces are finished here, as they have no GL side.
    if (store_ == SurfaceStore::kTexture) Upload(static_cast<int>(r.top), static_cast<int>(r.bottom));
    return D3D_OK;
}

void GlSurface::Upload(int top, int bottom) {
    GlDevice* device = link_->device;
    // Render-target levels stop here because they have no memory copy, and so does a level whose
    // texture has no GL name yet.
    if (!device || !container_ || !container_->Texture() || pixels_.empty() || top >= bottom) return;
    std::vector<uint8_t>& bytes = device->UploadScratch();
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    try {
        // The scratch buffer belongs to the device and is shared by uploads. It only grows here,
        // so its size may exceed the data, and its content lasts for one upload.
        if (bytes.size() < rowBytes * static_cast<size_t>(bottom - top)) bytes.resize(rowBytes * static_cast<size_t>(bottom - top));
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int y = top; y < bottom; ++y) {
        ToRgbaBytes(pixels_.data() + static_cast<size_t>(y) * width_, bytes.data() + rowBytes * static_cast<size_t>(y - top),
                    static_cast<int>(width_));
    }
    // Binding goes through the cache so that its record of the bound texture stays true.
    device->Cache().BindTexture(container_->Texture());
    GlFunctions& gl = Gl();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Whole rows are sent even when the lock covered only some columns, since the bytes above were
    // packed at full width.
    gl.TexSubImage2D(GL_TEXTURE_2D, level_, 0, top, static_cast<GLsizei>(width_), bottom - top, GL_RGBA,
                     GL_UNSIGNED_BYTE, bytes.data());
}

// ---- GlTexture

GlTexture::GlTexture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels, DWORD usage,
                     D3DFORMAT format, D3DPOOL pool)
    : link_(std::move(link)), format_(format), pool_(pool) {
    UINT full = 1;
    // Counts the levels down to 1x1, halving each side but not below 1: 64x16 gives 64, 32, 16, 8,
    // 4, 2, 1, so 7 levels.
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
    // Zero asks for the whole chain, and a request for more levels than exist is cut to it.
    const UINT count = (levels == 0 || levels > full) ? full : levels;
    const bool lockable = (usage & D3DUSAGE_RENDERTARGET) == 0;
    const SurfaceStore store = pool == D3DPOOL_SYSTEMMEM ? SurfaceStore::kMemory : SurfaceStore::kTexture;
    for (UINT i = 0; i < count; ++i) {
        // Levels are created as not counting for Reset, because the texture counts once for all of
        // them below.
        levels_.push_back(std::make_unique<GlSurface>(link_, this, static_cast<int>(i), width, height, format, usage,
                                                      pool, D3DMULTISAMPLE_NONE, lockable, false, store));
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    Track(link_->textures, this);
    CountDefault(link_, pool_, +1);
}

GlTexture::~GlTexture() {
    // Levels go first, while the link and the device can still be told about each one.
    levels_.clear();
    if (GlDevice* device = link_->device) {
        device->ForgetTexture(this);
        if (texture_) Gl().DeleteTextures(1, &texture_);
    }
    Untrack(link_->textures, this);
    CountDefault(link_, pool_, -1);
}

// For use after the context was lost: the old name is dropped without deletion, and the remembered
// base level and filter return to those of a fresh texture. Levels without a memory copy keep the
// start colour that CreateGl gives them.
bool GlTexture::RemakeGl() {
    texture_ = 0;
    baseLevel = 0;
    baseOnly = false;
    if (!InGl()) return true;
    if (!CreateGl()) return false;
    for (const std::unique_ptr<GlSurface>& level : levels_) level->Upload(0, level->Height());
    return Gl().GetError() == GL_NO_ERROR;
}

// Allocates every level and fills it with the start colour, so no undefined texels can be sampled.
// It does not send the memory copies; RemakeGl does that with Upload.
bool GlTexture::CreateGl() {
    if (!InGl()) return true;
    GlDevice* device = link_->device;
    if (!device) return false;
    GlFunctions& gl = Gl();
    DrainErrors();
    gl.GenTextures(1, &texture_);
    device->Cache().BindTexture(texture_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit GL would expect a chain down to 1x1 and treat a texture with fewer levels
    // as incomplete when mipmapping.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, LevelCount() - 1);
    std::vector<uint8_t>& bytes = device->UploadScratch();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int i = 0; i < LevelCount(); ++i) {
        GlSurface* level = levels_[static_cast<size_t>(i)].get();
        const size_t n = static_cast<size_t>(level->Width()) * level->Height();
        try {
            // Level 0 is the largest, so the scratch buffer grows at most once in this loop.
            if (bytes.size() < n * 4) bytes.resize(n * 4);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const uint32_t start = FormatHasAlpha(format_) ? 0u : 0xFF000000u;
        // No channel swap is needed: colour is zero in both cases, and alpha is the fourth byte in
        // both layouts.
        for (size_t p = 0; p < n; ++p) std::memcpy(bytes.data() + 4 * p, &start, 4);
        gl.TexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level->Width(), level->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      bytes.data());
    }
    return gl.GetError() == GL_NO_ERROR;
}

HRESULT GlTexture::GetDevice(IDirect3DDevice8** ppDevice) { return ReturnDevice(link_, ppDevice); }

HRESULT GlTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[Level]->GetDesc(pDesc);
}

HRESULT GlTexture::GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) {
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    // A level's references are its texture's.
    return D3DChecks::HandOut<IDirect3DSurface8>(levels_[Level].get(), ppSurfaceLevel, D3DERR_INVALIDCALL);
}

HRESULT GlTexture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[Level]->LockRect(pLockedRect, pRect, Flags);
}

HRESULT GlTexture::UnlockRect(UINT Level) {
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[Level]->UnlockRect();
}

// ---- Buffers

GlBuffer::GlBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DPOOL pool, bool index)
    : link_(std::move(link)), usage_(usage), pool_(pool), length_(length), index_(index) {
    // The buffer has no bytes until Allocate runs, and RemakeGl skips it while that is so.
    Track(link_->buffers, this);
    CountDefault(link_, pool_, +1);
}

GlBuffer::~GlBuffer() {
    if (GlDevice* device = link_->device) {
        device->ForgetBuffer(buffer_);
        if (buffer_) Gl().DeleteBuffers(1, &buffer_);
    }
    Untrack(link_->buffers, this);
    CountDefault(link_, pool_, -1);
}

// Returns true without a device or bytes, since there is nothing to restore then.
bool GlBuffer::RemakeGl() {
    buffer_ = 0;
    GlDevice* device = link_->device;
    if (!device || bytes_.empty()) return true;
    GlFunctions& gl = Gl();
    DrainErrors();
    gl.GenBuffers(1, &buffer_);
    Bind(*device);
    // The memory copy holds everything written through locks, so one call restores the full
    // content.
    gl.BufferData(index_ ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes_.size()),
                  bytes_.data(), (usage_ & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    return gl.GetError() == GL_NO_ERROR;
}

void GlBuffer::Bind(GlDevice& device) const {
    if (index_) {
        device.Cache().BindElementBuffer(buffer_);
    } else {
        device.Cache().BindArrayBuffer(buffer_);
    }
}

// Creates the memory copy and the GL buffer with the same zeroed content. This matters because
// Unlock later sends only the range that changed.
bool GlBuffer::Allocate() {
    try {
        bytes_.assign(length_, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    GlDevice* device = link_->device;
    if (!device) return false;
    GlFunctions& gl = Gl();
    DrainErrors();
    gl.GenBuffers(1, &buffer_);
    Bind(*device);
    gl.BufferData(index_ ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(length_), bytes_.data(),
                  (usage_ & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    return gl.GetError() == GL_NO_ERROR;
}

// Locks may nest, and each needs its own Unlock. Writes go to the memory copy; GL sees them when
// the outermost lock ends.
HRESULT GlBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
    // The size is passed by address, so the range below uses the value the check leaves in it.
    const HRESULT inside = D3DChecks::CheckBufferLock(bytes_.size(), offset, &size, data);
    if (FAILED(inside)) return inside;
    if (!(flags & D3DLOCK_READONLY)) {
        // The first writing lock starts a new range and nested ones widen it: [0, 16) followed by
        // [64, 96) gives [0, 96). Equal ends mean empty, as after read-only locks alone.
        if (lockDepth_ == 0 || dirtyBegin_ == dirtyEnd_) {
            dirtyBegin_ = offset;
            dirtyEnd_ = offset + size;
        } else {
            dirtyBegin_ = std::min(dirtyBegin_, offset);
            dirtyEnd_ = std::max(dirtyEnd_, offset + size);
        }
        // A discarding lock lets GL hand out fresh storage instead of waiting for draws in flight.
        if ((flags & D3DLOCK_DISCARD) && (usage_ & D3DUSAGE_DYNAMIC)) discard_ = true;
    }
    ++lockDepth_;
    *data = bytes_.data() + offset;
    return D3D_OK;
}

HRESULT GlBuffer::Unlock() {
    if (lockDepth_ == 0) return D3DERR_INVALIDCALL;
    // Inner unlocks send nothing, because an outer lock may still be writing.
    if (--lockDepth_ > 0) return D3D_OK;
    GlDevice* device = link_->device;
    // Without a GL buffer the bytes simply stay in memory, from where RemakeGl can send them.
    if (!device || !buffer_ || dirtyBegin_ == dirtyEnd_) return D3D_OK;
    GlFunctions& gl = Gl();
    Bind(*device);
    const GLenum target = index_ ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    if (discard_) {
        // Orphaned: the whole buffer gets new storage with the memory copy's content.
        gl.BufferData(target, static_cast<GLsizeiptr>(bytes_.size()), nullptr, GL_STREAM_DRAW);
        // New storage starts undefined, so all bytes must follow, not just the changed range.
        gl.BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data());
    } else {
        gl.BufferSubData(target, static_cast<GLintptr>(dirtyBegin_),
                         static_cast<GLsizeiptr>(dirtyEnd_ - dirtyBegin_), bytes_.data() + dirtyBegin_);
    }
    // Discarding applies to one outermost lock; left set, it would make later small updates resend
    // the whole buffer.
    discard_ = false;
    dirtyBegin_ = dirtyEnd_ = 0;
    return D3D_OK;
}

// The false selects the vertex target. All storage, locking and tracking is in the GlBuffer
// member, which also unregisters itself when this object is destroyed.
GlVertexBuffer::GlVertexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : buffer_(std::move(link), length, usage, pool, false), fvf_(fvf) {}
GlVertexBuffer::~GlVertexBuffer() = default;
HRESULT GlVertexBuffer::GetDevice(IDirect3DDevice8** ppDevice) { return ReturnDevice(buffer_.Link(), ppDevice); }
HRESULT GlVertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) {
    return buffer_.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
}
HRESULT GlVertexBuffer::Unlock() { return buffer_.Unlock(); }
HRESULT GlVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, buffer_.Usage(), buffer_.Pool(),
                                  buffer_.Length(), fvf_};
    return D3D_OK;
}

// The true selects the element target, which this buffer keeps for life. The index format is only
// recorded for callers and does not affect the bytes.
GlIndexBuffer::GlIndexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DFORMAT format,
                             D3DPOOL pool)
    : buffer_(std::move(link), length, usage, pool, true), format_(format) {}
GlIndexBuffer::~GlIndexBuffer() = default;
HRESULT GlIndexBuffer::GetDevice(IDirect3DDevice8** ppDevice) { return ReturnDevice(buffer_.Link(), ppDevice); }
HRESULT GlIndexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) {
    return buffer_.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
}
HRESULT GlIndexBuffer::Unlock() { return buffer_.Unlock(); }
HRESULT GlIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, buffer_.Usage(), buffer_.Pool(), buffer_.Length()};
    return D3D_OK;
}

}  // namespace D3DGl
