/*
 * Declares a table of OpenGL function pointers generated from one X-macro list, so the member
 * fields and the lookups in load come from the same entries and cannot drift apart. Each entry
 * pairs the mixed-case name with the upper-case name. The mixed-case name serves as the member
 * and, with "gl" in front, as the lookup name. The upper-case name picks the PFNGL…PROC pointer
 * type from glcorearb.h. load must run with a context current, and calls through the pointers act
 * on whichever context is current when they are made.
 */
#pragma once

#include <GL/glcorearb.h>

// The OpenGL 3.3 core entry points the GL backend calls, loaded from the current context.
#define PF_GL_FUNCTIONS(X)                                \
    X(ActiveTexture, ACTIVETEXTURE)                       \
    X(AttachShader, ATTACHSHADER)                         \
    X(BeginQuery, BEGINQUERY)                             \
    X(BindBuffer, BINDBUFFER)                             \
    X(BindFramebuffer, BINDFRAMEBUFFER)                   \
    X(BindRenderbuffer, BINDRENDERBUFFER)                 \
    X(BindSampler, BINDSAMPLER)                           \
    X(BindTexture, BINDTEXTURE)                           \
    X(BindVertexArray, BINDVERTEXARRAY)                   \
    X(BlendColor, BLENDCOLOR)                             \
    X(BlendEquationSeparate, BLENDEQUATIONSEPARATE)       \
    X(BlendFuncSeparate, BLENDFUNCSEPARATE)               \
    X(BlitFramebuffer, BLITFRAMEBUFFER)                   \
    X(BufferData, BUFFERDATA)                             \
    X(BufferSubData, BUFFERSUBDATA)                       \
    X(CheckFramebufferStatus, CHECKFRAMEBUFFERSTATUS)     \
    X(Clear, CLEAR)                                       \
    X(ClearBufferfi, CLEARBUFFERFI)                       \
    X(ClearBufferfv, CLEARBUFFERFV)                       \
    X(ClearBufferiv, CLEARBUFFERIV)                       \
    X(ColorMaski, COLORMASKI)                             \
    X(CompileShader, COMPILESHADER)                       \
    X(CompressedTexImage2D, COMPRESSEDTEXIMAGE2D)         \
    X(CompressedTexSubImage2D, COMPRESSEDTEXSUBIMAGE2D)   \
    X(CreateProgram, CREATEPROGRAM)                       \
    X(CreateShader, CREATESHADER)                         \
    X(CullFace, CULLFACE)                                 \
    X(DeleteBuffers, DELETEBUFFERS)                       \
    X(DeleteFramebuffers, DELETEFRAMEBUFFERS)             \
    X(DeleteProgram, DELETEPROGRAM)                       \
    X(DeleteQueries, DELETEQUERIES)                       \
    X(DeleteRenderbuffers, DELETERENDERBUFFERS)           \
    X(DeleteSamplers, DELETESAMPLERS)                     \
    X(DeleteShader, DELETESHADER)                         \
    X(DeleteTextures, DELETETEXTURES)                     \
    X(DeleteVertexArrays, DELETEVERTEXARRAYS)             \
    X(DepthFunc, DEPTHFUNC)                               \
    X(DepthMask, DEPTHMASK)                               \
    X(DepthRange, DEPTHRANGE)                             \
    X(Disable, DISABLE)                                   \
    X(DisableVertexAttribArray, DISABLEVERTEXATTRIBARRAY) \
    X(DrawArrays, DRAWARRAYS)                             \
    X(DrawBuffers, DRAWBUFFERS)                           \
    X(DrawElements, DRAWELEMENTS)                           \
    X(DrawElementsBaseVertex, DRAWELEMENTSBASEVERTEX)     \
    X(Enable, ENABLE)                                     \
    X(EnableVertexAttribArray, ENABLEVERTEXATTRIBARRAY)   \
    X(EndQuery, ENDQUERY)                                 \
    X(Finish, FINISH)                                     \
    X(Flush, FLUSH)                                       \
    X(FramebufferRenderbuffer, FRAMEBUFFERRENDERBUFFER)   \
    X(FramebufferTexture2D, FRAMEBUFFERTEXTURE2D)         \
    X(GenBuffers, GENBUFFERS)                             \
    X(GenFramebuffers, GENFRAMEBUFFERS)                   \
    X(GenQueries, GENQUERIES)                             \
    X(GenRenderbuffers, GENRENDERBUFFERS)                 \
    X(GenSamplers, GENSAMPLERS)                           \
    X(GenTextures, GENTEXTURES)                           \
    X(GenVertexArrays, GENVERTEXARRAYS)                   \
    X(GetError, GETERROR)                                 \
    X(GetFloatv, GETFLOATV)                               \
    X(GetIntegerv, GETINTEGERV)                           \
    X(GetProgramInfoLog, GETPROGRAMINFOLOG)               \
    X(GetProgramiv, GETPROGRAMIV)                         \
    X(GetQueryObjectiv, GETQUERYOBJECTIV)                 \
    X(GetQueryObjectui64v, GETQUERYOBJECTUI64V)           \
    X(GetShaderInfoLog, GETSHADERINFOLOG)                 \
    X(GetShaderiv, GETSHADERIV)                           \
    X(GetString, GETSTRING)                               \
    X(GetStringi, GETSTRINGI)                             \
    X(GetUniformLocation, GETUNIFORMLOCATION)             \
    X(LinkProgram, LINKPROGRAM)                           \
    X(MapBufferRange, MAPBUFFERRANGE)                     \
    X(PixelStorei, PIXELSTOREI)                           \
    X(PolygonMode, POLYGONMODE)                           \
    X(PolygonOffset, POLYGONOFFSET)                       \
    X(QueryCounter, QUERYCOUNTER)                         \
    X(ReadBuffer, READBUFFER)                             \
    X(ReadPixels, READPIXELS)                             \
    X(RenderbufferStorage, RENDERBUFFERSTORAGE)           \
    X(SamplerParameterf, SAMPLERPARAMETERF)               \
    X(SamplerParameterfv, SAMPLERPARAMETERFV)             \
    X(SamplerParameteri, SAMPLERPARAMETERI)               \
    X(Scissor, SCISSOR)                                   \
    X(ShaderSource, SHADERSOURCE)                         \
    X(StencilFuncSeparate, STENCILFUNCSEPARATE)           \
    X(StencilMaskSeparate, STENCILMASKSEPARATE)           \
    X(StencilOpSeparate, STENCILOPSEPARATE)               \
    X(TexImage2D, TEXIMAGE2D)                             \
    X(TexParameteri, TEXPARAMETERI)                       \
    X(TexParameteriv, TEXPARAMETERIV)                     \
    X(TexSubImage2D, TEXSUBIMAGE2D)                       \
    X(Uniform1fv, UNIFORM1FV)                             \
    X(Uniform1i, UNIFORM1I)                               \
    X(Uniform1iv, UNIFORM1IV)                             \
    X(Uniform2fv, UNIFORM2FV)                             \
    X(Uniform2iv, UNIFORM2IV)                             \
    X(Uniform3fv, UNIFORM3FV)                             \
    X(Uniform3iv, UNIFORM3IV)                             \
    X(Uniform4fv, UNIFORM4FV)                             \
    X(Uniform4iv, UNIFORM4IV)                             \
    X(UniformMatrix2fv, UNIFORMMATRIX2FV)                 \
    X(UniformMatrix2x3fv, UNIFORMMATRIX2X3FV)             \
    X(UniformMatrix2x4fv, UNIFORMMATRIX2X4FV)             \
    X(UniformMatrix3fv, UNIFORMMATRIX3FV)                 \
    X(UniformMatrix3x2fv, UNIFORMMATRIX3X2FV)             \
    X(UniformMatrix3x4fv, UNIFORMMATRIX3X4FV)             \
    X(UniformMatrix4fv, UNIFORMMATRIX4FV)                 \
    X(UniformMatrix4x2fv, UNIFORMMATRIX4X2FV)             \
    X(UniformMatrix4x3fv, UNIFORMMATRIX4X3FV)             \
    X(UnmapBuffer, UNMAPBUFFER)                           \
    X(UseProgram, USEPROGRAM)                             \
    X(VertexAttrib4f, VERTEXATTRIB4F)                     \
    X(VertexAttribPointer, VERTEXATTRIBPOINTER)           \
    X(Viewport, VIEWPORT)

// Plain aggregate with one pointer member per list entry, each null until load fills it. The
// present copy and the program cache hold it by const reference, so it must outlive them. load
// must have run before their first call, since they call through these pointers without checking
// them.
struct pfGlFunctions {
// For X(BindBuffer, BINDBUFFER) this yields "PFNGLBINDBUFFERPROC BindBuffer = nullptr;". The
// default initialiser leaves a function that load cannot find as null.
#define PF_GL_MEMBER(name, upper) PFNGL##upper##PROC name = nullptr;
    // Adding a function means adding one line to PF_GL_FUNCTIONS with both spellings. The
    // upper-case spelling must match the typedef name in glcorearb.h, or this member fails to
    // compile.
    PF_GL_FUNCTIONS(PF_GL_MEMBER)
#undef PF_GL_MEMBER

    // Loads every entry point from the current context; false when one is missing.
    bool load();
    // True when the current context lists the extension under exactly this name. Every call walks
    // the whole list with a full string comparison, so a name that is only a prefix of a listed
    // one does not match. It needs GetIntegerv and GetStringi loaded.
    bool hasExtension(const char* name) const;
    // Compiles one stage from GLSL text. 0 when it does not compile, with `failure` and the
    // driver's log on stderr.
    GLuint compileShader(GLenum stage, const char* text, const char* failure) const;
};
