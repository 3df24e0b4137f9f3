/*
 * Keeps a plain copy of part of one GL context's state, with a setter for each group that forwards
 * only differences. The initial values equal those of a fresh GL context, apart from the
 * rectangles, whose real start depends on the window. An instance belongs to one context, since
 * its copy says nothing about another.
 */
#pragma once
// The GL state the device last set, so each draw sends only what changed.

#include "platform/gl/gl_functions.h"

namespace D3DGl {

struct BlendState {
    bool enabled = false;
    GLenum src = GL_ONE, dst = GL_ZERO, equation = GL_FUNC_ADD;
};

struct DepthState {
    bool test = false;
    bool write = true;
    GLenum func = GL_LESS;
};

struct StencilState {
    bool test = false;
    GLenum func = GL_ALWAYS;
    GLint ref = 0;
    GLuint mask = 0xFFFFFFFFu, writeMask = 0xFFFFFFFFu;
    GLenum fail = GL_KEEP, zfail = GL_KEEP, pass = GL_KEEP;
};

struct ColorMaskState {
    bool r = true, g = true, b = true, a = true;
};

// A negative size is invalid in GL, so the default equals no real rectangle and the first one
// requested is sent.
struct RectState {
    GLint x = -1, y = -1;
    GLsizei width = -1, height = -1;
};

class StateCache {
public:
    // Sets the context to the cache's defaults (a new context, or after calls that bypassed the cache).
    void Invalidate();

    void Blend(const BlendState& s);
    void Depth(const DepthState& s);
    void Stencil(const StencilState& s);
    void ColorMask(const ColorMaskState& s);
    void Cull(bool enabled, GLenum face);
    void Scissor(bool enabled, const RectState& r);
    void Viewport(const RectState& r);
    void UseProgram(GLuint program);
    void BindTexture(GLuint texture);
    void BindDrawFramebuffer(GLuint framebuffer);
    void BindArrayBuffer(GLuint buffer);
    void BindElementBuffer(GLuint buffer);
    // These three report the cached name without asking GL; after Invalidate they return ~0u until
    // the next bind.
    GLuint DrawFramebuffer() const { return drawFramebuffer_; }
    GLuint ArrayBuffer() const { return arrayBuffer_; }
    GLuint ElementBuffer() const { return elementBuffer_; }

private:
    BlendState blend_;
    DepthState depth_;
    StencilState stencil_;
    ColorMaskState colorMask_;
    bool cullEnabled_ = false;
    GLenum cullFace_ = GL_BACK;
    bool scissorEnabled_ = false;
    RectState scissor_;
    RectState viewport_;
    GLuint program_ = 0;
    GLuint texture_ = 0;
    GLuint drawFramebuffer_ = 0;
    GLuint arrayBuffer_ = 0;
    GLuint elementBuffer_ = 0;
};

}  // namespace D3DGl
