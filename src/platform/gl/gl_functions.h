/*
 * Two macro lists describe the entry points, and the same lists generate both the members of the
 * function table and the lookups that fill it, so the two cannot drift apart. A context is made
 * current first, LoadGlFunctions then fills a table through the given lookup function, and later
 * calls go through the table that Gl returns. Entries of the first list have to be found or the
 * load fails; those of the second may stay null. GL_GLES_PROTOTYPES is 0 before the include so
 * that the GL header gives types and constants without function prototypes, which keeps calls
 * going through the table.
 */
#pragma once
// The OpenGL entry points the GPU device calls, as one table filled through a getProcAddress:
// EGL's when headless, the window's when it draws into a window, the browser's in the web build.
// Types and constants are those of OpenGL ES 3.0, which desktop OpenGL 3.3 core shares; the few
// desktop-only ones are named below.

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace D3DGl {

// Desktop only: the first vertex of a flat-shaded triangle gives its colour, as on our platform.
constexpr GLenum kGlFirstVertexConvention = 0x8E4D;
// GL_KHR_robustness: the status that says the context was lost.
constexpr GLenum kGlNoError = 0;
// Declared here because the OpenGL ES 3.0 header has no such constant. It is an error code, of the
// kind GetError returns, and not one of the reset states that GetGraphicsResetStatus reports, so
// the two results need separate comparisons. Zero means no trouble in both.
constexpr GLenum kGlContextLost = 0x0507;

// The required entries, one row each: pointer type, member name, exported symbol. The row for
// Clear becomes the member "PFNGLCLEARPROC Clear = nullptr;" in GlFunctions and a lookup of
// "glClear" in LoadGlFunctions, so adding a row is enough to declare and load a function. A row
// added here becomes a condition for starting at all; one that some contexts lack belongs in the
// optional list. Row order decides which name is reported when several are absent. Each row but
// the last needs its trailing backslash, and a line comment between rows would swallow the rows
// after it.
#define TESSALY_GL_FUNCTIONS(X)                                                                   \
    X(PFNGLGETERRORPROC, GetError, "glGetError")                                                 \
    X(PFNGLGETSTRINGPROC, GetString, "glGetString")                                              \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, "glGetIntegerv")                                        \
    X(PFNGLENABLEPROC, Enable, "glEnable")                                                       \
    X(PFNGLDISABLEPROC, Disable, "glDisable")                                                    \
    X(PFNGLVIEWPORTPROC, Viewport, "glViewport")                                                 \
    X(PFNGLSCISSORPROC, Scissor, "glScissor")                                                    \
    X(PFNGLCLEARCOLORPROC, ClearColor, "glClearColor")                                           \
    X(PFNGLCLEARSTENCILPROC, ClearStencil, "glClearStencil")                                     \
    X(PFNGLCLEARPROC, Clear, "glClear")                                                          \
    X(PFNGLCOLORMASKPROC, ColorMask, "glColorMask")                                              \
    X(PFNGLDEPTHMASKPROC, DepthMask, "glDepthMask")                                              \
    X(PFNGLSTENCILMASKPROC, StencilMask, "glStencilMask")                                        \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, "glDepthFunc")                                              \
    X(PFNGLSTENCILFUNCPROC, StencilFunc, "glStencilFunc")                                        \
    X(PFNGLSTENCILOPPROC, StencilOp, "glStencilOp")                                              \
    X(PFNGLBLENDFUNCPROC, BlendFunc, "glBlendFunc")                                              \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation, "glBlendEquation")                                  \
    X(PFNGLCULLFACEPROC, CullFace, "glCullFace")                                                 \
    X(PFNGLFRONTFACEPROC, FrontFace, "glFrontFace")                                              \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, "glPixelStorei")                                        \
    X(PFNGLREADPIXELSPROC, ReadPixels, "glReadPixels")                                           \
    X(PFNGLFINISHPROC, Finish, "glFinish")                                                       \
    X(PFNGLGENTEXTURESPROC, GenTextures, "glGenTextures")                                        \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, "glDeleteTextures")                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture, "glBindTexture")                                        \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, "glActiveTexture")                                  \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, "glTexImage2D")                                           \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, "glTexSubImage2D")                                  \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, "glTexParameteri")                                  \
    X(PFNGLGENBUFFERSPROC, GenBuffers, "glGenBuffers")                                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, "glDeleteBuffers")                                  \
    X(PFNGLBINDBUFFERPROC, BindBuffer, "glBindBuffer")                                           \
    X(PFNGLBUFFERDATAPROC, BufferData, "glBufferData")                                           \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, "glBufferSubData")                                  \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, "glGenVertexArrays")                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, "glDeleteVertexArrays")                   \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, "glBindVertexArray")                            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, "glVertexAttribPointer")                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, "glEnableVertexAttribArray")    \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, "glDisableVertexAttribArray") \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f, "glVertexAttrib4f")                               \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, "glDrawArrays")                                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, "glDrawElements")                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, "glGenFramebuffers")                            \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, "glDeleteFramebuffers")                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, "glBindFramebuffer")                            \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, "glFramebufferTexture2D")             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, "glFramebufferRenderbuffer")    \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, "glCheckFramebufferStatus")       \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, "glGenRenderbuffers")                         \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, "glDeleteRenderbuffers")                \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, "glBindRenderbuffer")                         \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, "glRenderbufferStorage")                \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample,                   \
      "glRenderbufferStorageMultisample")                                                         \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, "glBlitFramebuffer")                            \
    X(PFNGLREADBUFFERPROC, ReadBuffer, "glReadBuffer")                                           \
    X(PFNGLCREATESHADERPROC, CreateShader, "glCreateShader")                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader, "glDeleteShader")                                     \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, "glShaderSource")                                     \
    X(PFNGLCOMPILESHADERPROC, CompileShader, "glCompileShader")                                  \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, "glGetShaderiv")                                        \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, "glGetShaderInfoLog")                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, "glCreateProgram")                                  \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, "glDeleteProgram")                                  \
    X(PFNGLATTACHSHADERPROC, AttachShader, "glAttachShader")                                     \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, "glBindAttribLocation")                   \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, "glLinkProgram")                                        \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, "glGetProgramiv")                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, "glGetProgramInfoLog")                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram, "glUseProgram")                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, "glGetUniformLocation")                   \
    X(PFNGLUNIFORM1IPROC, Uniform1i, "glUniform1i")                                              \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv, "glUniform1iv")                                           \
    X(PFNGLUNIFORM1FPROC, Uniform1f, "glUniform1f")                                              \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, "glUniform4fv")                                           \
    X(PFNGLUNIFORM4IVPROC, Uniform4iv, "glUniform4iv")                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, "glUniformMatrix4fv")

// Optional: absent on some drivers, checked before use.
#define TESSALY_GL_OPTIONAL_FUNCTIONS(X)                                                 \
    X(PFNGLCLEARDEPTHFPROC, ClearDepthf, "glClearDepthf")                               \
    X(ClearDepthDoubleFn, ClearDepth, "glClearDepth")                                   \
    X(ProvokingVertexFn, ProvokingVertex, "glProvokingVertex")                          \
    X(GetGraphicsResetStatusFn, GetGraphicsResetStatus, "glGetGraphicsResetStatus")     \
    X(GetGraphicsResetStatusFn, GetGraphicsResetStatusKHR, "glGetGraphicsResetStatusKHR")

using ClearDepthDoubleFn = void(GL_APIENTRYP)(double depth);
using ProvokingVertexFn = void(GL_APIENTRYP)(GLenum mode);
using GetGraphicsResetStatusFn = GLenum(GL_APIENTRYP)();

// Plain function pointers, owning nothing, so the table can be copied by assignment as
// LoadGlFunctions does. Members start as null, and calling through a table that was not loaded is
// a call through null. After a successful load the required members are set, while optional ones
// still need a test at the point of use. ClearDepthf and ClearDepth are both optional because ES
// offers the float form and desktop 3.3 the double form. The function types written by hand above
// may follow the macro that names them, since a macro's words are looked up only where it is
// expanded, which is here.
struct GlFunctions {
#define TESSALY_GL_MEMBER(type, name, symbol) type name = nullptr;
    TESSALY_GL_FUNCTIONS(TESSALY_GL_MEMBER)
    TESSALY_GL_OPTIONAL_FUNCTIONS(TESSALY_GL_MEMBER)
#undef TESSALY_GL_MEMBER
};

using GetProcAddressFn = void* (*)(const char* name);

// Fills the table; false with the first missing name in *missing when a required entry is absent.
bool LoadGlFunctions(GetProcAddressFn getProcAddress, GlFunctions* out, const char** missing);

// The table of the current context (filled by the context that made it current).
GlFunctions& Gl();

}  // namespace D3DGl
