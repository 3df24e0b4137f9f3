/*
 * Splits packed 32-bit colours into separate integer channels, computes on those and packs the
 * result again, keeping no state between calls. CombineStage0 selects two arguments per operation
 * from the StageInputs and works out colour and alpha independently. BlendPixel takes a shaded
 * colour and the stored target pixel, derives a factor for each side and joins them channel by
 * channel. The four-pixel loops of the span kernels replace these functions in common cases, so a
 * change of rounding or clamping here has to be matched there.
 */
#pragma once
// Per-pixel arithmetic of the fixed-function back end on 8-bit channels: the texture stage
// combiner, comparisons and the blend equation.

#include <cstdint>

#include "platform/d3d/d3d8_types.h"

namespace D3DReference {

// Channels are signed and wider than a byte, so a sum or difference may leave 0..255 until Sat or
// Pack clamps it. Brace initialisers rely on the order r, g, b, a, which differs from the packed
// order with alpha on top.
struct Rgba {
    int32_t r, g, b, a;
};

inline Rgba Unpack(uint32_t c) {
    return {static_cast<int32_t>((c >> 16) & 255), static_cast<int32_t>((c >> 8) & 255), static_cast<int32_t>(c & 255),
            static_cast<int32_t>(c >> 24)};
}

inline int32_t Sat(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Clamping comes first so that an out-of-range channel cannot spill into its neighbour, and the
// cast to unsigned keeps the shift by 24 out of the sign bit.
inline uint32_t Pack(const Rgba& c) {
    return (static_cast<uint32_t>(Sat(c.a)) << 24) | (static_cast<uint32_t>(Sat(c.r)) << 16) |
           (static_cast<uint32_t>(Sat(c.g)) << 8) | static_cast<uint32_t>(Sat(c.b));
}

// a * b / 255, rounded to nearest, for a and b in 0..255.
inline int32_t Mul255(int32_t a, int32_t b) {
    // Adding t >> 8 turns the division by 256 into one by 255. For 255 * 255, t is 65153, t >> 8
    // is 254, and 65407 >> 8 gives 255; without the second term white times white would be 254.
    const int32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// The operand order matters: the depth test passes the new depth as value and the stored one as
// reference, while the stencil test passes the masked reference value first and the stored stencil
// second. Unsigned operands keep 32-bit depths with the top bit set in order.
inline bool Compare(DWORD func, uint32_t value, uint32_t reference) {
    switch (func) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return value < reference;
        case D3DCMP_EQUAL: return value == reference;
        case D3DCMP_LESSEQUAL: return value <= reference;
        case D3DCMP_GREATER: return value > reference;
        case D3DCMP_NOTEQUAL: return value != reference;
        case D3DCMP_GREATEREQUAL: return value >= reference;
        default: return true;
    }
}

// The stage-0 inputs of one pixel.
struct StageInputs {
    Rgba diffuse;
    Rgba specular;
    Rgba texture;
    Rgba factor;
};

inline Rgba SelectArg(DWORD arg, const StageInputs& in) {
    Rgba v;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
        case D3DTA_CURRENT: v = in.diffuse; break;  // stage 0: current is the diffuse colour
        case D3DTA_TEXTURE: v = in.texture; break;
        case D3DTA_TFACTOR: v = in.factor; break;
        case D3DTA_SPECULAR: v = in.specular; break;
        default: v = {0, 0, 0, 0}; break;  // TEMP starts cleared
    }
    // With both modifiers, an alpha of 64 gives 191 in all four channels.
    if (arg & D3DTA_ALPHAREPLICATE) v.r = v.g = v.b = v.a;
    if (arg & D3DTA_COMPLEMENT) v = {255 - v.r, 255 - v.g, 255 - v.b, 255 - v.a};
    return v;
}

// One channel of a texture operation; a1, a2 the arguments, extra the blend alphas it may use.
inline int32_t ApplyOp(DWORD op, int32_t a1, int32_t a2, const StageInputs& in, int32_t a1Alpha) {
    switch (op) {
        case D3DTOP_SELECTARG1: return a1;
        case D3DTOP_SELECTARG2: return a2;
        case D3DTOP_MODULATE: return Mul255(a1, a2);
        case D3DTOP_MODULATE2X: return Sat(2 * Mul255(a1, a2));
        case D3DTOP_MODULATE4X: return Sat(4 * Mul255(a1, a2));
        case D3DTOP_ADD: return Sat(a1 + a2);
        // Here 128 acts as zero: 200 and 100 give 172.
        case D3DTOP_ADDSIGNED: return Sat(a1 + a2 - 128);
        case D3DTOP_ADDSIGNED2X: return Sat(2 * (a1 + a2 - 128));
        case D3DTOP_SUBTRACT: return Sat(a1 - a2);
        case D3DTOP_ADDSMOOTH: return Sat(a1 + a2 - Mul255(a1, a2));
        // No clamp is needed: the weights add up to 255 and Mul255(255, w) is w, so two white
        // arguments give exactly 255.
        case D3DTOP_BLENDDIFFUSEALPHA: return Mul255(a1, in.diffuse.a) + Mul255(a2, 255 - in.diffuse.a);
        case D3DTOP_BLENDTEXTUREALPHA: return Mul255(a1, in.texture.a) + Mul255(a2, 255 - in.texture.a);
        case D3DTOP_BLENDFACTORALPHA: return Mul255(a1, in.factor.a) + Mul255(a2, 255 - in.factor.a);
        case D3DTOP_BLENDTEXTUREALPHAPM: return Sat(a1 + Mul255(a2, 255 - in.texture.a));
        case D3DTOP_BLENDCURRENTALPHA: return Mul255(a1, in.diffuse.a) + Mul255(a2, 255 - in.diffuse.a);
        // The colour channels need the first argument's alpha, which a single channel value cannot
        // supply, hence a1Alpha.
        case D3DTOP_MODULATEALPHA_ADDCOLOR: return Sat(a1 + Mul255(a1Alpha, a2));
        default: return a1;
    }
}

inline uint32_t CombineStage0(DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp, DWORD alphaArg1,
                              DWORD alphaArg2, const StageInputs& in) {
    // A disabled colour operation leaves the diffuse colour (and its alpha) untouched.
    if (colorOp == D3DTOP_DISABLE) return Pack(in.diffuse);
    const Rgba c1 = SelectArg(colorArg1, in), c2 = SelectArg(colorArg2, in);
    // Whatever alpha the colour branches leave here, or leave unset, is replaced by the alpha step
    // below.
    Rgba out;
    // The operations the engine uses get one branch for all three channels.
    switch (colorOp) {
        case D3DTOP_SELECTARG1:
            out = c1;
            break;
        case D3DTOP_SELECTARG2:
            out = c2;
            break;
        case D3DTOP_MODULATE:
            out = {Mul255(c1.r, c2.r), Mul255(c1.g, c2.g), Mul255(c1.b, c2.b), 0};
            break;
        case D3DTOP_ADD:
            out = {Sat(c1.r + c2.r), Sat(c1.g + c2.g), Sat(c1.b + c2.b), 0};
            break;
        default:
            out.r = ApplyOp(colorOp, c1.r, c2.r, in, c1.a);
            out.g = ApplyOp(colorOp, c1.g, c2.g, in, c1.a);
            out.b = ApplyOp(colorOp, c1.b, c2.b, in, c1.a);
            break;
    }
    if (alphaOp == D3DTOP_DISABLE) {
        out.a = in.diffuse.a;
    } else {
        const int32_t x1 = SelectArg(alphaArg1, in).a, x2 = SelectArg(alphaArg2, in).a;
        out.a = ApplyOp(alphaOp, x1, x2, in, x1);
    }
    return Pack(out);
}

// One blend factor, per channel, 0..255.
inline Rgba BlendFactor(DWORD factor, const Rgba& s, const Rgba& d) {
    switch (factor) {
        case D3DBLEND_ZERO: return {0, 0, 0, 0};
        // 255 is an exact one, since Mul255(x, 255) returns x.
        case D3DBLEND_ONE: return {255, 255, 255, 255};
        case D3DBLEND_SRCCOLOR: return s;
        case D3DBLEND_INVSRCCOLOR: return {255 - s.r, 255 - s.g, 255 - s.b, 255 - s.a};
        case D3DBLEND_SRCALPHA: return {s.a, s.a, s.a, s.a};
        case D3DBLEND_INVSRCALPHA: return {255 - s.a, 255 - s.a, 255 - s.a, 255 - s.a};
        case D3DBLEND_DESTALPHA: return {d.a, d.a, d.a, d.a};
        case D3DBLEND_INVDESTALPHA: return {255 - d.a, 255 - d.a, 255 - d.a, 255 - d.a};
        case D3DBLEND_DESTCOLOR: return d;
        case D3DBLEND_INVDESTCOLOR: return {255 - d.r, 255 - d.g, 255 - d.b, 255 - d.a};
        case D3DBLEND_SRCALPHASAT: {
            // The colour factor is the smaller of source alpha and the room left in target alpha:
            // 200 over 100 gives 155.
            const int32_t f = s.a < 255 - d.a ? s.a : 255 - d.a;
            return {f, f, f, 255};
        }
        default: return {255, 255, 255, 255};
    }
}

inline int32_t BlendChannel(DWORD op, int32_t s, int32_t sf, int32_t d, int32_t df) {
    const int32_t x = Mul255(s, sf), y = Mul255(d, df);
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return Sat(x - y);
        case D3DBLENDOP_REVSUBTRACT: return Sat(y - x);
        // MIN and MAX compare the unweighted channels, so the blend factors have no effect on
        // them.
        case D3DBLENDOP_MIN: return s < d ? s : d;
        case D3DBLENDOP_MAX: return s > d ? s : d;
        default: return Sat(x + y);
    }
}

inline uint32_t BlendPixel(DWORD srcBlend, DWORD destBlend, DWORD op, uint32_t src, uint32_t dst) {
    const Rgba s = Unpack(src), d = Unpack(dst);
    // The BOTH factors set both sides at once and override the destination factor.
    if (srcBlend == D3DBLEND_BOTHSRCALPHA) {
        srcBlend = D3DBLEND_SRCALPHA;
        destBlend = D3DBLEND_INVSRCALPHA;
    } else if (srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
        srcBlend = D3DBLEND_INVSRCALPHA;
        destBlend = D3DBLEND_SRCALPHA;
    }
    // Both factors come from the unblended pixels and apply to alpha as well: with SRCALPHA,
    // INVSRCALPHA and an adding operation, source alpha 128 over target alpha 255 stores 64 + 127
    // = 191.
    const Rgba sf = BlendFactor(srcBlend, s, d), df = BlendFactor(destBlend, s, d);
    return Pack({BlendChannel(op, s.r, sf.r, d.r, df.r), BlendChannel(op, s.g, sf.g, d.g, df.g),
                 BlendChannel(op, s.b, sf.b, d.b, df.b), BlendChannel(op, s.a, sf.a, d.a, df.a)});
}

}  // namespace D3DReference
