// Shader scripts: every keyword and word with its start value, numbers, names, duplicates.

#include <cstring>
#include <string>
#include <vector>

#include "materials_fixture.h"
#include "render/shader_manager.h"
#include "render/shader_table.h"
#include "markup/markup.h"

namespace {

using materials::ContentFixture;
using materials::Messages;

// Feeds short shader scripts to ShaderManager and checks the Shader and ShaderPass fields that
// come out. The manager is started and shut down around every test, so shaders from one test do
// not meet those of the next. Most tests go through Parse or ParsePass, which wrap a fragment in
// the enclosing elements and hand back the stored object. The table-driven tests address a field
// by its byte offset, so one loop can check fields of different types. The later tests write files
// instead and go through ParseFile and ParseDirectory, where the return codes, the collected
// messages and the surviving shaders matter.
class ShaderParseTest : public ContentFixture {
protected:
    void SetUp() override {
        // The base set-up runs before Init, and TearDown undoes the two in the reverse order, so
        // the manager only lives while the fixture's environment stands.
        ContentFixture::SetUp();
        ASSERT_EQ(ShaderManager::Init(), 0);
    }
    void TearDown() override {
        ShaderManager::Shutdown();
        ContentFixture::TearDown();
    }

    // Parses one shader from its inner text; the shader or null.
    const Shader* Parse(const std::string& inner) {
        MarkupDocument document;
        const std::string text = "<SHADER>" + inner + "</SHADER>";
        if (document.Parse(text.c_str()) != 0) return nullptr;
        // The root's first child is the SHADER element wrapped around the text above. The index
        // from ParseShader goes to Get unchecked, so tests that expect nullptr for a refused
        // shader rely on Get returning null for the failure index. The document dies on return, so
        // the names read later must be the shader's own copies.
        return ShaderManager::Get(ShaderManager::ParseShader(document.Root()->children[0].get()));
    }

    const ShaderPass* ParsePass(const std::string& passText) {
        // A name can be used once per manager lifetime, and many tests parse several passes, so
        // each call takes a new name: S0, S1, S2 and so on. The counter runs on across tests,
        // which does no harm because only uniqueness counts.
        static int counter = 0;
        const Shader* shader = Parse("<NAME>\"S" + std::to_string(counter++) + "\"</NAME><PASS>" + passText + "</PASS>");
        // Null covers both a refused shader and one that does not hold exactly one pass. The
        // pointer leads into the manager's storage, so callers must not free it or use it after
        // Shutdown.
        return shader && shader->passCount == 1 ? &shader->passes[0] : nullptr;
    }
};

TEST_F(ShaderParseTest, APassWithOnlyATextureKeepsEveryStartValue) {
    const ShaderPass* pass = ParsePass("<TEXTURE>\"rock\"</TEXTURE>");
    ASSERT_NE(pass, nullptr);
    EXPECT_STREQ(pass->textureName.get(), "rock");
    // Parsing records only the texture's name. The index stays -1 because no texture has been
    // loaded yet.
    EXPECT_EQ(pass->texture, -1);
    EXPECT_EQ(pass->colorOp, D3DTOP_MODULATE);
    EXPECT_EQ(pass->colorArg1, D3DTA_TEXTURE);
    EXPECT_EQ(pass->colorArg2, D3DTA_DIFFUSE);
    // Colour multiplies texture by diffuse, but alpha selects its first argument, which is
    // diffuse. A script must therefore ask for the texture's alpha explicitly.
    EXPECT_EQ(pass->alphaOp, D3DTOP_SELECTARG1);
    EXPECT_EQ(pass->alphaArg1, D3DTA_DIFFUSE);
    EXPECT_EQ(pass->alphaArg2, D3DTA_DIFFUSE);
    // ONE and ZERO together overwrite the target, so a pass without a BLEND keyword is opaque.
    EXPECT_EQ(pass->srcBlend, D3DBLEND_ONE);
    EXPECT_EQ(pass->destBlend, D3DBLEND_ZERO);
    EXPECT_EQ(pass->cullMode, D3DCULL_CW);
    EXPECT_EQ(pass->mipFilter, D3DTEXF_LINEAR);
    EXPECT_EQ(pass->zFunc, D3DCMP_LESSEQUAL);
    EXPECT_EQ(pass->shadeMode, D3DSHADE_GOURAUD);
    EXPECT_EQ(pass->fillMode, D3DFILL_SOLID);
    EXPECT_EQ(pass->flags, 0u);
    EXPECT_EQ(pass->texGen, 0);
    EXPECT_EQ(pass->textureFactor, 0u);
    // These start values show through later, wherever a script leaves out a material colour or
    // gives one that cannot be read.
    EXPECT_EQ(pass->material.Diffuse.r, 1.0f);
    EXPECT_EQ(pass->material.Specular.a, 1.0f);
    EXPECT_EQ(pass->material.Emissive.r, 0.0f);
    EXPECT_EQ(pass->material.Power, 0.0f);
}

// Pairs a script fragment with the raw 32 bits it must leave in one field. Naming the field by
// offset lets enum, integer and flag fields share a table.
struct WordCase {
    const char* text;
    size_t offset;   // of the 32-bit field in ShaderPass
    uint32_t expected;
};

// Nested members work too: FIELD(alphaWave.base) is the offset of base counted from the start of
// the whole pass.
#define FIELD(f) offsetof(ShaderPass, f)

TEST_F(ShaderParseTest, EveryPassWordSetsItsField) {
    // Some rows pin the fallback: a word that is not accepted leaves the start value and does not
    // refuse the pass. Matching is case-sensitive, so "mip_none" leaves LINEAR. BL_SRCCOLOR as a
    // source leaves ONE, and PHONG leaves GOURAUD.
    const WordCase cases[] = {
        {"<MIP>\"MIP_NONE\"</MIP>", FIELD(mipFilter), D3DTEXF_NONE},
        {"<MIP>\"MIP_POINT\"</MIP>", FIELD(mipFilter), D3DTEXF_POINT},
        {"<MIP>\"MIP_LINEAR\"</MIP>", FIELD(mipFilter), D3DTEXF_LINEAR},
        {"<MIP>\"mip_none\"</MIP>", FIELD(mipFilter), D3DTEXF_LINEAR},
        {"<TEXGEN><TYPE>\"TG_PASSTHRU\"</TYPE></TEXGEN>", FIELD(texGen), 0},
        {"<TEXGEN><TYPE>\"TG_SPHEREREFLECTION\"</TYPE></TEXGEN>", FIELD(texGen), 1},
        {"<TEXGEN><TYPE>\"TG_CAMERAREFLECTION\"</TYPE></TEXGEN>", FIELD(texGen), 2},
        {"<BLEND><SRC>\"BL_ZERO\"</SRC></BLEND>", FIELD(srcBlend), D3DBLEND_ZERO},
        {"<BLEND><SRC>\"BL_SRCCOLOR\"</SRC></BLEND>", FIELD(srcBlend), D3DBLEND_ONE},
        {"<BLEND><DST>\"BL_ONE\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_ONE},
        {"<BLEND><DST>\"BL_INVSRCCOLOR\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_INVSRCCOLOR},
        {"<BLEND><DST>\"BL_SRCALPHA\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_SRCALPHA},
        {"<BLEND><DST>\"BL_INVSRCALPHA\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_INVSRCALPHA},
        {"<BLEND><DST>\"BL_DESTALPHA\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_DESTALPHA},
        {"<BLEND><DST>\"BL_INVDESTALPHA\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_INVDESTALPHA},
        {"<BLEND><DST>\"BL_DESTCOLOR\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_DESTCOLOR},
        {"<BLEND><DST>\"BL_INVDESTCOLOR\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_INVDESTCOLOR},
        {"<BLEND><DST>\"BL_SRCALPHASAT\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_SRCALPHASAT},
        {"<BLEND><DST>\"BL_BOTHSRCALPHA\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_BOTHSRCALPHA},
        {"<BLEND><DST>\"BL_BOTHINVSRCALPHA\"</DST></BLEND>", FIELD(destBlend), D3DBLEND_BOTHINVSRCALPHA},
        {"<COLOR><OP>\"PO_ADD\"</OP></COLOR>", FIELD(colorOp), D3DTOP_ADD},
        {"<COLOR><OP>\"PO_SELECTARG2\"</OP></COLOR>", FIELD(colorOp), D3DTOP_SELECTARG2},
        {"<COLOR><ARG1>\"PA_TFACTOR\"</ARG1></COLOR>", FIELD(colorArg1), D3DTA_TFACTOR},
        {"<COLOR><ARG2>\"PA_TEXTURE\"</ARG2></COLOR>", FIELD(colorArg2), D3DTA_TEXTURE},
        {"<ALPHA><OP>\"PO_MODULATE\"</OP></ALPHA>", FIELD(alphaOp), D3DTOP_MODULATE},
        {"<ALPHA><OP>\"PO_SELECTARG1\"</OP></ALPHA>", FIELD(alphaOp), D3DTOP_SELECTARG1},
        {"<ALPHA><ARG1>\"PA_TEXTURE\"</ARG1></ALPHA>", FIELD(alphaArg1), D3DTA_TEXTURE},
        {"<ALPHA><ARG2>\"PA_TFACTOR\"</ARG2></ALPHA>", FIELD(alphaArg2), D3DTA_TFACTOR},
        {"<ALPHA><ARG2>\"PA_DIFFUSE\"</ARG2></ALPHA>", FIELD(alphaArg2), D3DTA_DIFFUSE},
        {"<CULL>\"CULL_NONE\"</CULL>", FIELD(cullMode), D3DCULL_NONE},
        {"<CULL>\"CULL_CCW\"</CULL>", FIELD(cullMode), D3DCULL_CCW},
        {"<CULL>\"CULL_CW\"</CULL>", FIELD(cullMode), D3DCULL_CW},
        {"<FILLMODE>\"WIREFRAME\"</FILLMODE>", FIELD(fillMode), D3DFILL_WIREFRAME},
        {"<FILLMODE>\"SOLID\"</FILLMODE>", FIELD(fillMode), D3DFILL_SOLID},
        {"<SHADEMODE>\"FLAT\"</SHADEMODE>", FIELD(shadeMode), D3DSHADE_FLAT},
        {"<SHADEMODE>\"PHONG\"</SHADEMODE>", FIELD(shadeMode), D3DSHADE_GOURAUD},
        {"<ZCMP>\"ALWAYS\"</ZCMP>", FIELD(zFunc), D3DCMP_ALWAYS},
        {"<ZCMP>\"LESS\"</ZCMP>", FIELD(zFunc), D3DCMP_LESS},
        {"<ZCMP>\"LESSEQUAL\"</ZCMP>", FIELD(zFunc), D3DCMP_LESSEQUAL},
        {"<ZCMP>LESS</ZCMP>", FIELD(zFunc), D3DCMP_LESSEQUAL},   // a bare word is no word
        {"<NOZWRITE></NOZWRITE>", FIELD(flags), kPassNoZWrite},
        {"<TFACTORCOLOR><RGB>1.0 0.5 0.0</RGB></TFACTORCOLOR>", FIELD(textureFactor), 0x00FF7F00},
    };
    for (const WordCase& c : cases) {
        // Each row gets a shader of its own, so no value can carry over from the row before.
        const ShaderPass* pass = ParsePass(c.text);
        ASSERT_NE(pass, nullptr) << c.text;
        uint32_t value;
        // Copying the bytes reads any 32-bit field without breaking the aliasing rules, which a
        // cast to uint32_t* would do for fields of other types.
        memcpy(&value, reinterpret_cast<const char*>(pass) + c.offset, sizeof value);
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST_F(ShaderParseTest, WavesAndTheirFlags) {
    // All four numbers are exact in binary, so the comparisons below can use plain equality
    // instead of a tolerance.
    const std::string wave =
        "<WAVE><TYPE>\"WF_TRIANGLE\"</TYPE><BASE>0.5</BASE><AMPLITUDE>2.0</AMPLITUDE>"
        "<FREQUENCY>3.0</FREQUENCY><OFFSET>0.25</OFFSET></WAVE>";
    const ShaderPass* alpha = ParsePass("<TFACTORALPHA>" + wave + "</TFACTORALPHA>");
    ASSERT_NE(alpha, nullptr);
    // The whole flag word is compared, so a stray extra flag fails as well.
    EXPECT_EQ(alpha->flags, kPassAlphaWave);
    EXPECT_EQ(alpha->alphaWave.type, WF_TRIANGLE);
    EXPECT_EQ(alpha->alphaWave.base, 0.5f);
    EXPECT_EQ(alpha->alphaWave.amplitude, 2.0f);
    EXPECT_EQ(alpha->alphaWave.frequency, 3.0f);
    EXPECT_EQ(alpha->alphaWave.offset, 0.25f);

    // The keyword alone switches nothing on; the flag comes from the WAVE inside it.
    const ShaderPass* noWave = ParsePass("<TFACTORALPHA></TFACTORALPHA>");
    EXPECT_EQ(noWave->flags, 0u);

    // The wave wins over the colour: the factor stays 0.
    const ShaderPass* colour = ParsePass("<TFACTORCOLOR>" + wave + "<RGB>1.0 1.0 1.0</RGB></TFACTORCOLOR>");
    EXPECT_EQ(colour->flags, kPassColorWave);
    EXPECT_EQ(colour->textureFactor, 0u);
    EXPECT_EQ(colour->colorWave.type, WF_TRIANGLE);

    const ShaderPass* scale = ParsePass("<SCALE>" + wave + "</SCALE>");
    // SCALE sets two flags here, one for scaling the vertices and one for the wave that drives it.
    EXPECT_EQ(scale->flags, kPassScaleVertices | kPassScaleWave);
    EXPECT_EQ(scale->scaleWave.amplitude, 2.0f);

    // Both keywords write to the one scaleWave field. The flags of both are set, but the wave is
    // the one from MATRIXSCALE: base is 7.0 and not 0.5, and the type is the default WF_CONSTANT
    // and not WF_TRIANGLE.
    const ShaderPass* both = ParsePass("<MATRIXSCALE><WAVE><BASE>7.0</BASE></WAVE></MATRIXSCALE><SCALE>" + wave +
                                       "</SCALE>");
    EXPECT_EQ(both->flags, kPassScaleVertices | kPassScaleWave | kPassMatrixScale);
    EXPECT_EQ(both->scaleWave.base, 7.0f);
    EXPECT_EQ(both->scaleWave.type, WF_CONSTANT);

    // An unknown wave type falls back to WF_CONSTANT, and the pass is still accepted.
    const ShaderPass* unknownType = ParsePass("<SCALE><WAVE><TYPE>\"WF_NOISE\"</TYPE></WAVE></SCALE>");
    EXPECT_EQ(unknownType->scaleWave.type, WF_CONSTANT);
}

TEST_F(ShaderParseTest, LightingReadsFloatsAndTakesIntegersByTheirValue) {
    const ShaderPass* pass = ParsePass(
        "<LIGHTING><AMBIENT>0.5 0.25 0.125</AMBIENT><DIFFUSE>1 1 1</DIFFUSE><POWER>8.0</POWER></LIGHTING>");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->material.Ambient.r, 0.5f);
    EXPECT_EQ(pass->material.Ambient.g, 0.25f);
    EXPECT_EQ(pass->material.Ambient.b, 0.125f);
    // Scripts give three numbers per colour, so alpha keeps its start value of 1.
    EXPECT_EQ(pass->material.Ambient.a, 1.0f);
    EXPECT_EQ(pass->material.Diffuse.r, 1.0f);  // written without a '.'
    EXPECT_EQ(pass->material.Diffuse.b, 1.0f);
    EXPECT_EQ(pass->material.Specular.r, 1.0f);   // not given
    EXPECT_EQ(pass->material.Power, 8.0f);

    // Two numbers do not make a colour. The whole colour is dropped, not filled in part: red stays
    // 1.0 and does not become 0.5.
    const ShaderPass* shortColour = ParsePass("<LIGHTING><DIFFUSE>0.5 0.5</DIFFUSE></LIGHTING>");
    EXPECT_EQ(shortColour->material.Diffuse.r, 1.0f);
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string Keyword(const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; }

// The two scripts are put together at run time, so the case owns them as strings, while the name
// can stay a pointer to a literal.
struct NumberCase {
    const char* name;
    std::string withPoint;
    std::string withoutPoint;
    size_t offset;  // of the 32-bit field in ShaderPass
    uint32_t expected;
};

// Every numeric keyword gives the same field whether its numbers are written with a '.' or not.
std::vector<NumberCase> NumberCases() {
    // Nests three keywords: wave("SCALE", "FREQUENCY", "4") gives
    // <SCALE><WAVE><FREQUENCY>4</FREQUENCY></WAVE></SCALE>.
    const auto wave = [](const char* keyword, const char* field, const char* value) {
        return Keyword(keyword, Keyword("WAVE", Keyword(field, value)));
    };
    const auto lighting = [](const char* colour, const char* rgb) { return Keyword("LIGHTING", Keyword(colour, rgb)); };
    // A row proves something only if its expected value differs from the start value. The diffuse
    // row therefore looks at green, which must fall from 1 to 0; red is written as 1, the value it
    // starts with, and would look the same if the number were ignored.
    return {
        {"AlphaWaveBase", wave("TFACTORALPHA", "BASE", "2.0"), wave("TFACTORALPHA", "BASE", "2"),
         FIELD(alphaWave.base), FloatBits(2.0f)},
        {"ColourWaveAmplitude", wave("TFACTORCOLOR", "AMPLITUDE", "-3.0"), wave("TFACTORCOLOR", "AMPLITUDE", "-3"),
         FIELD(colorWave.amplitude), FloatBits(-3.0f)},
        {"ScaleWaveFrequency", wave("SCALE", "FREQUENCY", "4.0"), wave("SCALE", "FREQUENCY", "4"),
         FIELD(scaleWave.frequency), FloatBits(4.0f)},
        {"MatrixScaleWaveOffset", wave("MATRIXSCALE", "OFFSET", "1.0"), wave("MATRIXSCALE", "OFFSET", "1"),
         FIELD(scaleWave.offset), FloatBits(1.0f)},
        {"LightingAmbient", lighting("AMBIENT", "0.0 2.0 0.0"), lighting("AMBIENT", "0 2 0"),
         FIELD(material.Ambient.g), FloatBits(2.0f)},
        {"LightingDiffuse", lighting("DIFFUSE", "1.0 0.0 0.0"), lighting("DIFFUSE", "1 0 0"),
         FIELD(material.Diffuse.g), FloatBits(0.0f)},
        {"LightingSpecular", lighting("SPECULAR", "0.0 0.0 3.0"), lighting("SPECULAR", "0 0 3"),
         FIELD(material.Specular.b), FloatBits(3.0f)},
        {"LightingPower", lighting("POWER", "16.0"), lighting("POWER", "16"), FIELD(material.Power),
         FloatBits(16.0f)},
        {"TextureFactorWhite", Keyword("TFACTORCOLOR", Keyword("RGB", "1.0 1.0 1.0")),
         Keyword("TFACTORCOLOR", Keyword("RGB", "1 1 1")), FIELD(textureFactor), 0x00FFFFFFu},
        {"TextureFactorGreen", Keyword("TFACTORCOLOR", Keyword("RGB", "0.0 1.0 0.0")),
         Keyword("TFACTORCOLOR", Keyword("RGB", "0 1 0")), FIELD(textureFactor), 0x0000FF00u},
    };
}

TEST_F(ShaderParseTest, NumbersReadTheSameWithOrWithoutAPoint) {
    for (const NumberCase& c : NumberCases()) {
        // Both spellings are held against the same expected bits, which also proves them equal to
        // each other.
        for (const std::string& text : {c.withPoint, c.withoutPoint}) {
            const ShaderPass* pass = ParsePass(text);
            ASSERT_NE(pass, nullptr) << c.name;
            uint32_t value;
            memcpy(&value, reinterpret_cast<const char*>(pass) + c.offset, sizeof value);
            EXPECT_EQ(value, c.expected) << c.name << ": " << text;
        }
    }
}

// A word where a number belongs is still no number: the field keeps its start value.
TEST_F(ShaderParseTest, AWordWhereANumberBelongsKeepsTheStartValue) {
    // Quotes turn a number into a word. POWER "16" leaves 0, and one quoted channel spoils its
    // whole colour: diffuse green stays 1 although a plain 0 is given for it, and the factor stays
    // 0 instead of becoming 0x00FF00FF.
    const ShaderPass* pass = ParsePass(Keyword("LIGHTING", Keyword("POWER", "\"16\"") + Keyword("DIFFUSE", "\"1\" 0 0")) +
                                       Keyword("TFACTORCOLOR", Keyword("RGB", "1 \"1\" 1")));
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->material.Power, 0.0f);
    EXPECT_EQ(pass->material.Diffuse.g, 1.0f);
    EXPECT_EQ(pass->textureFactor, 0u);
}

// Each channel of the texture factor stays in its own byte, whatever the script writes.
TEST_F(ShaderParseTest, TextureFactorChannelsAreClamped) {
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte stays 0. 0.5
    // times 255 is 127.5, and dropping the fraction gives 0x7F. Unclamped, a red of 2.0 would be
    // 510, or 0x1FE, and would spill into the top byte. Negative channels become 0 and so cannot
    // disturb their neighbours.
    const struct {
        const char* rgb;
        D3DCOLOR factor;
    } cases[] = {
        {"1.0 0.5 0.0", 0x00FF7F00u},
        {"2.0 0.5 0.0", 0x00FF7F00u},
        {"0.0 1.5 0.0", 0x0000FF00u},
        {"-1.0 0.5 0.0", 0x00007F00u},
        {"0.0 -0.5 1.0", 0x000000FFu},
        {"100000.0 -100000.0 3", 0x00FF00FFu},
    };
    for (const auto& c : cases) {
        const ShaderPass* pass = ParsePass(Keyword("TFACTORCOLOR", Keyword("RGB", c.rgb)));
        ASSERT_NE(pass, nullptr) << c.rgb;
        EXPECT_EQ(pass->textureFactor, c.factor) << c.rgb;
    }
}

TEST_F(ShaderParseTest, ShaderKeywords) {
    struct Case {
        const char* text;
        int32_t priority;
        uint32_t flags;
        int32_t autoSprite;
        int32_t distortNormal;
    };
    // The priorities are written as plain numbers, so renumbering the PR_ constants fails here. An
    // unknown priority word leaves PR_OPAQUE. AUTOSPRITE and DISTORTNORMAL each put the shader on
    // the software path. NOCULL has an effect only inside VOXELIZE; on its own, as in the last
    // row, it changes nothing.
    const Case cases[] = {
        {"", PR_OPAQUE, 0, 0, 0},
        {"<PRIORITY>\"PR_LAST\"</PRIORITY>", 15, 0, 0, 0},
        {"<PRIORITY>\"PR_FIRST\"</PRIORITY>", 0, 0, 0, 0},
        {"<PRIORITY>\"PR_ADDITIVE\"</PRIORITY>", 6, 0, 0, 0},
        {"<PRIORITY>\"PR_ADDITIVE2\"</PRIORITY>", 7, 0, 0, 0},
        {"<PRIORITY>\"PR_ADDITIVE3\"</PRIORITY>", 8, 0, 0, 0},
        {"<PRIORITY>\"PR_TRANSPARENT\"</PRIORITY>", 12, 0, 0, 0},
        {"<PRIORITY>\"PR_TRANSPARENT2\"</PRIORITY>", 13, 0, 0, 0},
        {"<PRIORITY>\"PR_TRANSPARENT3\"</PRIORITY>", 14, 0, 0, 0},
        {"<PRIORITY>\"PR_MIDDLE\"</PRIORITY>", PR_OPAQUE, 0, 0, 0},
        {"<AUTOSPRITE></AUTOSPRITE>", PR_OPAQUE, kShaderSoftwarePath, 1, 0},
        {"<DISTORTNORMAL></DISTORTNORMAL>", PR_OPAQUE, kShaderSoftwarePath, 0, 1},
        {"<VOXELIZE></VOXELIZE>", PR_OPAQUE, kShaderVoxelize, 0, 0},
        {"<VOXELIZE><NOCULL></NOCULL><STATIC></STATIC></VOXELIZE>", PR_OPAQUE,
         kShaderVoxelize | kShaderVoxelNoCull | kShaderVoxelStatic, 0, 0},
        {"<NOCULL></NOCULL>", PR_OPAQUE, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number keeps the names apart, as a repeated name would be refused. These
        // shaders have no pass at all, which is accepted.
        const Shader* shader = Parse("<NAME>\"K" + std::to_string(n++) + "\"</NAME>" + c.text);
        ASSERT_NE(shader, nullptr) << c.text;
        EXPECT_EQ(shader->priority, c.priority) << c.text;
        EXPECT_EQ(shader->flags, c.flags) << c.text;
        EXPECT_EQ(shader->autoSprite, c.autoSprite) << c.text;
        EXPECT_EQ(shader->distortNormal, c.distortNormal) << c.text;
        // Parsing takes no reference; the count rises when a shader is acquired. No deformer
        // exists at this point either, even for the rows that ask for the software path.
        EXPECT_EQ(shader->refCount, 0);
        EXPECT_EQ(shader->deformer, nullptr);
    }
}

TEST_F(ShaderParseTest, PassesInFileOrderAndNamesUpperCased) {
    // The unknown OTHER element between the passes is skipped without disturbing their count or
    // order.
    const Shader* shader = Parse(
        "<NAME>\"water/Deep\"</NAME><PASS><TEXTURE>\"a\"</TEXTURE></PASS><OTHER></OTHER>"
        "<PASS><TEXTURE>\"b\"</TEXTURE><CULL>\"CULL_NONE\"</CULL></PASS>");
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->name.get(), "WATER/DEEP");
    ASSERT_EQ(shader->passCount, 2u);
    // Texture names keep the case they were written in, unlike the shader's own name.
    EXPECT_STREQ(shader->passes[0].textureName.get(), "a");
    // The CULL keyword of the second pass must not reach back into the first, which keeps its
    // start value.
    EXPECT_EQ(shader->passes[0].cullMode, D3DCULL_CW);
    EXPECT_STREQ(shader->passes[1].textureName.get(), "b");
    EXPECT_EQ(shader->passes[1].cullMode, D3DCULL_NONE);
    // Lookups ignore case. Find gives the index and FindByName the shader itself.
    EXPECT_EQ(ShaderManager::Find("water/deep"), ShaderManager::Find("WATER/DEEP"));
    EXPECT_EQ(ShaderManager::FindByName("Water/Deep"), shader);
    char name[kMaxPath];
    ASSERT_EQ(ShaderManager::GetName(ShaderManager::Find("water/deep"), name), 0);
    EXPECT_STREQ(name, "WATER/DEEP");
    EXPECT_EQ(ShaderManager::GetName(-1, name), -1);
}

TEST_F(ShaderParseTest, LongNamesAreFoundAndCollide) {
    const std::string name(400, 'q');
    const Shader* shader = Parse("<NAME>\"" + name + "\"</NAME>");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(ShaderManager::FindByName(name.c_str()), shader);
    // The same 400 letters in the other case count as a duplicate, so long names are folded and
    // compared like short ones.
    EXPECT_EQ(Parse("<NAME>\"" + std::string(400, 'Q') + "\"</NAME>"), nullptr);
    // One letter fewer finds nothing, which shows that the comparison covers the full length and
    // not just a prefix.
    EXPECT_EQ(ShaderManager::Find(std::string(399, 'q').c_str()), -1);
    char copy[kMaxPath];
    // The shader exists, so -1 here means that GetName refuses a name too long for the buffer and
    // does not cut it short.
    EXPECT_EQ(ShaderManager::GetName(ShaderManager::Find(name.c_str()), copy), -1);
}

TEST_F(ShaderParseTest, AShaderWithoutANameFails) {
    EXPECT_EQ(Parse("<PASS></PASS>"), nullptr);
    EXPECT_EQ(Parse("<NAME>Camera01</NAME>"), nullptr);   // a bare word is no name
    // Each refused shader leaves exactly one message.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], "Error: Shader has no name");
}

TEST_F(ShaderParseTest, FilesWithoutShadersAndEmptyDirectoriesAreFine) {
    // Other elements and loose words are valid markup, so a file without any SHADER element is a
    // success that adds nothing.
    WriteFile("data/shaders/empty.txt", "<COMMENT>\"nothing here\"</COMMENT> 12 words");
    // The table is not assumed to be empty, since the null shader is built in; only the change in
    // the count matters.
    const int32_t before = GetShaderTable()->Count();
    EXPECT_EQ(ShaderManager::ParseDirectory("data/shaders/"), 0);
    EXPECT_EQ(GetShaderTable()->Count(), before);
    std::filesystem::create_directories(root_ / "data" / "none");
    EXPECT_EQ(ShaderManager::ParseDirectory("data/none/"), 0);
    // A missing directory counts as an empty one, whereas ParseFile fails on a missing file.
    EXPECT_EQ(ShaderManager::ParseDirectory("data/missing/"), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ShaderParseTest, DuplicateNamesAcrossFilesStopAtTheSecond) {
    // The expectations depend on the files being read in the order a, b, c. The duplicate is the
    // second shader of b.txt, so one shader comes before it in the same file and one file comes
    // after it.
    WriteFile("data/shaders/a.txt", "<SHADER><NAME>\"glow\"</NAME></SHADER><SHADER><NAME>\"first\"</NAME></SHADER>");
    WriteFile("data/shaders/b.txt", "<SHADER><NAME>\"other\"</NAME></SHADER><SHADER><NAME>\"Glow\"</NAME></SHADER>");
    WriteFile("data/shaders/c.txt", "<SHADER><NAME>\"never\"</NAME></SHADER>");
    // Only .txt files are read as scripts, so this one is left out even though its content is
    // valid.
    WriteFile("data/shaders/notes.doc", "<SHADER><NAME>\"doc\"</NAME></SHADER>");
    EXPECT_EQ(ShaderManager::ParseDirectory("data/shaders/"), -1);
    ASSERT_EQ(Messages().size(), 2u);
    // The message quotes the name as the second script spells it, although the comparison ignores
    // case.
    EXPECT_EQ(Messages()[0], "Error: Shader Glow has already been parsed");
    EXPECT_EQ(Messages()[1], "Error parsing data/shaders/b.txt\n");
    // Shaders parsed before the duplicate stay; the walk stopped before c.txt.
    EXPECT_NE(ShaderManager::Find("FIRST"), -1);
    EXPECT_NE(ShaderManager::Find("OTHER"), -1);
    EXPECT_EQ(ShaderManager::Find("NEVER"), -1);
    EXPECT_EQ(ShaderManager::Find("DOC"), -1);
}

TEST_F(ShaderParseTest, ScriptsAreListedInsideThePackage) {
    std::filesystem::create_directories(root_ / "stage" / "data" / "shaders");
    // The script lies under stage/, so the path data/shaders/ can only be served by the package.
    WriteFile("stage/data/shaders/packed.txt", "<SHADER><NAME>\"packed\"</NAME><PASS></PASS></SHADER>");
    WriteFile("stage/data/shaders/readme.md", "<SHADER><NAME>\"readme\"</NAME></SHADER>");
    // Running zip inside stage makes the entry names start with data/shaders/, the path asked for
    // below. The test needs the zip program on the machine.
    ASSERT_EQ(std::system("cd stage && zip -qr ../data.dat data"), 0);
    ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
    EXPECT_EQ(ShaderManager::ParseDirectory("data/shaders/"), 0);
    EXPECT_NE(ShaderManager::Find("PACKED"), -1);
    EXPECT_EQ(ShaderManager::Find("README"), -1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ShaderParseTest, UnreadableOrInvalidFilesFail) {
    // SHADER is never closed, so the file fails as markup before any shader is read. The missing
    // file below gives the same kind of message.
    WriteFile("data/shaders/bad.txt", "<SHADER><NAME>\"x\"</NAME>");
    EXPECT_EQ(ShaderManager::ParseFile("data/shaders/bad.txt"), -1);
    EXPECT_EQ(ShaderManager::ParseFile("data/shaders/missing.txt"), -1);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], "Error: Error parsing data/shaders/bad.txt");
    EXPECT_EQ(Messages()[1], "Error: Error parsing data/shaders/missing.txt");
}

TEST_F(ShaderParseTest, TheNullShaderIsBuiltIn) {
    const int32_t index = ShaderManager::GetNullShader();
    ASSERT_NE(index, -1);
    EXPECT_EQ(ShaderManager::Find("null"), index);
    const Shader* shader = ShaderManager::Get(index);
    ASSERT_EQ(shader->passCount, 1u);
    EXPECT_EQ(shader->passes[0].cullMode, D3DCULL_NONE);
    EXPECT_EQ(shader->passes[0].textureName, nullptr);
    // The count is already 1 although nothing here called Acquire, while shaders from scripts
    // start at 0.
    EXPECT_EQ(shader->refCount, 1);
    WriteFile("data/shaders/n.txt", "<SHADER><NAME>\"null\"</NAME></SHADER>");
    // The built-in name is taken like any other, so a script cannot replace the null shader.
    EXPECT_EQ(ShaderManager::ParseFile("data/shaders/n.txt"), -1);
}

TEST_F(ShaderParseTest, UsesTextureAndTexGen) {
    // The first colour argument starts as the texture, so it has to be set to diffuse before a
    // pass counts as using none.
    const Shader* plain = Parse("<NAME>\"p\"</NAME><PASS><COLOR><ARG1>\"PA_DIFFUSE\"</ARG1></COLOR></PASS>");
    EXPECT_FALSE(plain->UsesTexture());
    EXPECT_FALSE(plain->UsesTexGen());
    // The alpha operation is still SELECTARG1, which ignores the second argument, yet the texture
    // there counts: UsesTexture goes by the arguments and not by the operation. The TEXGEN sits in
    // the second pass, so the search must go beyond the first.
    const Shader* alphaTexture = Parse(
        "<NAME>\"q\"</NAME><PASS><COLOR><ARG1>\"PA_DIFFUSE\"</ARG1></COLOR><ALPHA><ARG2>\"PA_TEXTURE\"</ARG2></ALPHA>"
        "</PASS><PASS><COLOR><ARG1>\"PA_DIFFUSE\"</ARG1></COLOR><TEXGEN><TYPE>\"TG_CAMERAREFLECTION\"</TYPE>"
        "</TEXGEN></PASS>");
    EXPECT_TRUE(alphaTexture->UsesTexture());
    EXPECT_TRUE(alphaTexture->UsesTexGen());
}

}  // namespace
