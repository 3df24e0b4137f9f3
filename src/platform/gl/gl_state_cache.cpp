/*
 * Filters GL state calls: a setter compares the request with a copy of what the context last
 * received, calls GL only where the two differ, then stores what it sent. The copy is trusted and
 * GL is not queried, so Invalidate has to bring both back in step after GL calls made elsewhere.
 * Blend, Cull and Scissor neither send nor store the parameters of a disabled feature, so the copy
 * still tells what the context holds.
 */
#include "platform/gl/gl_state_cache.h"

namespace D3DGl {
namespace {

void Toggle(GLenum cap, bool on) {
    if (on) {
        Gl().Enable(cap);
    } else {
        Gl().Disable(cap);
    }
}

// Position counts as well as size, so a rectangle that only moved is still sent.
bool Same(const RectState& a, const RectState& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

void StateCache::Invalidate() {
    // Puts the context in the cached defaults at once, so the cache and the context agree.
    blend_ = BlendState{};
    depth_ = DepthState{};
    stencil_ = StencilState{};
    colorMask_ = ColorMaskState{};
    cullEnabled_ = false;
    cullFace_ = GL_BACK;
    scissorEnabled_ = false;
    GlFunctions& gl = Gl();
    gl.Disable(GL_BLEND);
    gl.BlendFunc(blend_.src, blend_.dst);
    gl.BlendEquation(blend_.equation);
    gl.Disable(GL_DEPTH_TEST);
    // The GL_TRUE here and the four in ColorMask repeat the defaults of DepthState and
    // ColorMaskState; if a default changes there, the literal has to follow.
    gl.DepthMask(GL_TRUE);
    gl.DepthFunc(depth_.func);
    gl.Disable(GL_STENCIL_TEST);
    gl.StencilFunc(stencil_.func, stencil_.ref, stencil_.mask);
    gl.StencilOp(stencil_.fail, stencil_.zfail, stencil_.pass);
    gl.StencilMask(stencil_.writeMask);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.Disable(GL_CULL_FACE);
    gl.CullFace(cullFace_);
    gl.Disable(GL_SCISSOR_TEST);
    // No rectangle is sent here. The -1 fields match no valid rectangle, so the next Viewport, and
    // the next Scissor with the test on, reach GL.
    scissor_ = RectState{};
    viewport_ = RectState{};
    // ~0u marks a binding as unknown, so the next bind is sent even when it asks for 0, which a
    // stored 0 would swallow.
    program_ = texture_ = ~0u;
    drawFramebuffer_ = arrayBuffer_ = elementBuffer_ = ~0u;
}

void StateCache::Blend(const BlendState& s) {
    if (s.enabled != blend_.enabled) Toggle(GL_BLEND, s.enabled);
    blend_.enabled = s.enabled;
    // Factors and equation stay as GL has them. Storing unsent ones here would make the next
    // enabled call skip them.
    if (!s.enabled) return;
    if (s.src != blend_.src || s.dst != blend_.dst) Gl().BlendFunc(s.src, s.dst);
    if (s.equation != blend_.equation) Gl().BlendEquation(s.equation);
    blend_ = s;
}

void StateCache::Depth(const DepthState& s) {
    if (s.test != depth_.test) Toggle(GL_DEPTH_TEST, s.test);
    // Sent even with the depth test off, because the mask also governs depth clears.
    if (s.write != depth_.write) Gl().DepthMask(s.write ? GL_TRUE : GL_FALSE);
    if (s.func != depth_.func) Gl().DepthFunc(s.func);
    depth_ = s;
}

void StateCache::Stencil(const StencilState& s) {
    if (s.test != stencil_.test) Toggle(GL_STENCIL_TEST, s.test);
    // GL takes function, reference and mask in one call, so a change in one resends all three.
    if (s.func != stencil_.func || s.ref != stencil_.ref || s.mask != stencil_.mask) {
        Gl().StencilFunc(s.func, s.ref, s.mask);
    }
    if (s.fail != stencil_.fail || s.zfail != stencil_.zfail || s.pass != stencil_.pass) {
        Gl().StencilOp(s.fail, s.zfail, s.pass);
    }
    if (s.writeMask != stencil_.writeMask) Gl().StencilMask(s.writeMask);
    stencil_ = s;
}

void StateCache::ColorMask(const ColorMaskState& s) {
    if (s.r != colorMask_.r || s.g != colorMask_.g || s.b != colorMask_.b || s.a != colorMask_.a) {
        Gl().ColorMask(s.r, s.g, s.b, s.a);
    }
    colorMask_ = s;
}

void StateCache::Cull(bool enabled, GLenum face) {
    if (enabled != cullEnabled_) Toggle(GL_CULL_FACE, enabled);
    // After Cull(false, GL_FRONT) the stored face is still GL_BACK, so a later Cull(true,
    // GL_FRONT) sees the difference and sends it.
    if (enabled && face != cullFace_) {
        Gl().CullFace(face);
        cullFace_ = face;
    }
    cullEnabled_ = enabled;
}

void StateCache::Scissor(bool enabled, const RectState& r) {
    if (enabled != scissorEnabled_) Toggle(GL_SCISSOR_TEST, enabled);
    scissorEnabled_ = enabled;
    // A rectangle given with the test off is dropped, and has to be passed again when the test is
    // turned on.
    if (enabled && !Same(r, scissor_)) {
        Gl().Scissor(r.x, r.y, r.width, r.height);
        scissor_ = r;
    }
}

void StateCache::Viewport(const RectState& r) {
    if (!Same(r, viewport_)) Gl().Viewport(r.x, r.y, r.width, r.height);
    viewport_ = r;
}

void StateCache::UseProgram(GLuint program) {
    if (program != program_) Gl().UseProgram(program);
    program_ = program;
}

void StateCache::BindTexture(GLuint texture) {
    if (texture != texture_) Gl().BindTexture(GL_TEXTURE_2D, texture);
    texture_ = texture;
}

void StateCache::BindDrawFramebuffer(GLuint framebuffer) {
    // The read framebuffer keeps its own binding, which is not tracked here.
    if (framebuffer != drawFramebuffer_) Gl().BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    drawFramebuffer_ = framebuffer;
}

void StateCache::BindArrayBuffer(GLuint buffer) {
    if (buffer != arrayBuffer_) Gl().BindBuffer(GL_ARRAY_BUFFER, buffer);
    arrayBuffer_ = buffer;
}

void StateCache::BindElementBuffer(GLuint buffer) {
    if (buffer != elementBuffer_) Gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    elementBuffer_ = buffer;
}

}  // namespace D3DGl
