// Putting passes on the device: every state through the display device's caches.

#include "materials_fixture.h"
#include "render/apply_pass.h"
#include "render/shader_manager.h"

namespace {

using materials::DeviceFixture;

class ApplyPassTest : public DeviceFixture {
protected:
    // Writes the passes to a script of their own, parses it and returns the table entry. The
    // static counter runs on across tests, so no name repeats within a run and a loop can't get
    // back an earlier shader. Nothing is acquired, so these passes have no texture loaded.
    const Shader* Parse(const std::string& passes) {
        static int counter = 0;
        const std::string name = "P" + std::to_string(counter++);
        WriteFile("data/shaders/" + name + ".txt", "<SHADER><NAME>\"" + name + "\"</NAME>" + passes + "</SHADER>");
        EXPECT_EQ(ShaderManager::ParseFile(("data/shaders/" + name + ".txt").c_str()), 0);
        return ShaderManager::FindByName(name.c_str());
    }
    DWORD RS(D3DRENDERSTATETYPE s) { return DisplayDevice::GetRenderState(s); }
    DWORD TSS(D3DTEXTURESTAGESTATETYPE t) { return DisplayDevice::GetTextureStageState(0, t); }
};

// An empty PASS shows the values a pass has when its script says nothing: opaque, depth tested and
// written, texture times diffuse.
TEST_F(ApplyPassTest, APlainPassSetsItsStartValues) {
    const Shader* shader = Parse("<PASS></PASS>");
    ASSERT_EQ(ApplyPass(shader, 0), 0);
    EXPECT_EQ(RS(D3DRS_ALPHABLENDENABLE), FALSE);
    EXPECT_EQ(RS(D3DRS_ZWRITEENABLE), TRUE);
    EXPECT_EQ(RS(D3DRS_ZENABLE), D3DZB_TRUE);
    EXPECT_EQ(RS(D3DRS_CULLMODE), D3DCULL_CW);
    EXPECT_EQ(RS(D3DRS_SPECULARENABLE), FALSE);
    EXPECT_EQ(RS(D3DRS_LOCALVIEWER), FALSE);
    EXPECT_EQ(RS(D3DRS_SHADEMODE), D3DSHADE_GOURAUD);
    EXPECT_EQ(RS(D3DRS_FILLMODE), D3DFILL_SOLID);
    EXPECT_EQ(RS(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(RS(D3DRS_TEXTUREFACTOR), 0u);
    EXPECT_EQ(TSS(D3DTSS_COLOROP), D3DTOP_MODULATE);
    EXPECT_EQ(TSS(D3DTSS_COLORARG1), D3DTA_TEXTURE);
    EXPECT_EQ(TSS(D3DTSS_COLORARG2), D3DTA_DIFFUSE);
    EXPECT_EQ(TSS(D3DTSS_ALPHAOP), D3DTOP_SELECTARG1);
    EXPECT_EQ(TSS(D3DTSS_ALPHAARG1), D3DTA_DIFFUSE);
    EXPECT_EQ(TSS(D3DTSS_MIPFILTER), D3DTEXF_LINEAR);
    EXPECT_EQ(TSS(D3DTSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(TSS(D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE);
    EXPECT_EQ(TSS(D3DTSS_ADDRESSU), D3DTADDRESS_WRAP);
    EXPECT_EQ(TSS(D3DTSS_ADDRESSV), D3DTADDRESS_WRAP);
    EXPECT_FALSE(Calls("SetMaterial").empty());
    // The log writes a null object as #0. A pass without a texture has to clear the stage, or the
    // picture of the shader before it would stay bound.
    EXPECT_EQ(Calls("SetTexture 0 #0").size(), 1u);
}

// Factors ONE and ZERO give source x 1 + target x 0, the plain source, so blending can be off.
// ZERO with ZERO gives black and still needs it on.
TEST_F(ApplyPassTest, BlendingIsOffOnlyForOneZero) {
    struct Case {
        const char* blend;
        DWORD enabled;
    };
    const Case cases[] = {
        {"<BLEND><SRC>\"BL_ONE\"</SRC><DST>\"BL_ZERO\"</DST></BLEND>", FALSE},
        {"<BLEND><SRC>\"BL_ONE\"</SRC><DST>\"BL_ONE\"</DST></BLEND>", TRUE},
        {"<BLEND><SRC>\"BL_ZERO\"</SRC><DST>\"BL_ZERO\"</DST></BLEND>", TRUE},
        {"<BLEND><SRC>\"BL_SRCALPHA\"</SRC><DST>\"BL_INVSRCALPHA\"</DST></BLEND>", TRUE},
    };
    for (const Case& c : cases) {
        ApplyPass(Parse(std::string("<PASS>") + c.blend + "</PASS>"), 0);
        EXPECT_EQ(RS(D3DRS_ALPHABLENDENABLE), c.enabled) << c.blend;
    }
}

TEST_F(ApplyPassTest, DepthWritesFollowEachPass) {
    const Shader* shader = Parse("<PASS><NOZWRITE></NOZWRITE></PASS><PASS></PASS>");
    ApplyPass(shader, 0);
    EXPECT_EQ(RS(D3DRS_ZWRITEENABLE), FALSE);
    // States stay on the device between passes, so pass 1 has to switch depth writes on itself or
    // it would inherit NOZWRITE from pass 0.
    ApplyPass(shader, 1);
    EXPECT_EQ(RS(D3DRS_ZWRITEENABLE), TRUE);
}

TEST_F(ApplyPassTest, GeneratedCoordinatesAndSpecular) {
    const Shader* shader = Parse(
        "<PASS><TEXGEN><TYPE>\"TG_SPHEREREFLECTION\"</TYPE></TEXGEN></PASS>"
        "<PASS><TEXGEN><TYPE>\"TG_CAMERAREFLECTION\"</TYPE></TEXGEN></PASS>"
        "<PASS><LIGHTING><POWER>4.0</POWER></LIGHTING></PASS>");
    ApplyPass(shader, 0);
    EXPECT_EQ(TSS(D3DTSS_TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACENORMAL);
    EXPECT_EQ(TSS(D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_COUNT2);
    EXPECT_EQ(RS(D3DRS_LOCALVIEWER), FALSE);
    D3DMATRIX m;
    // The matrix turns a normal's x and y, from -1 to 1, into u = 0.5x + 0.5 and v = -0.5y + 0.5.
    // A normal along the view axis samples the middle (0.5, 0.5), one pointing straight up (y = 1)
    // gets v = 0.
    DisplayDevice::GetDevice()->GetTransform(D3DTS_TEXTURE0, &m);
    EXPECT_EQ(m._11, 0.5f);
    EXPECT_EQ(m._22, -0.5f);
    EXPECT_EQ(m._41, 0.5f);
    EXPECT_EQ(m._42, 0.5f);
    // Reflection vectors are expected with the local viewer on; the plain normals of pass 0 left
    // it off.
    ApplyPass(shader, 1);
    EXPECT_EQ(TSS(D3DTSS_TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    EXPECT_EQ(RS(D3DRS_LOCALVIEWER), TRUE);
    EXPECT_EQ(RS(D3DRS_SPECULARENABLE), FALSE);
    // Without TEXGEN the pass has to return to coordinate set 0 and disable the transform, or the
    // generation of pass 1 would go on. The power of 4.0 brings specular with it.
    ApplyPass(shader, 2);
    EXPECT_EQ(TSS(D3DTSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(TSS(D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE);
    EXPECT_EQ(RS(D3DRS_SPECULARENABLE), TRUE);
    EXPECT_EQ(RS(D3DRS_LOCALVIEWER), TRUE);
}

TEST_F(ApplyPassTest, WavesDriveTheTextureFactor) {
    const Shader* shader = Parse(
        "<PASS><TFACTORCOLOR><WAVE><TYPE>\"WF_CONSTANT\"</TYPE><BASE>0.5</BASE></WAVE></TFACTORCOLOR></PASS>"
        "<PASS><TFACTORCOLOR><RGB>0.0 0.0 1.0</RGB></TFACTORCOLOR>"
        "<TFACTORALPHA><WAVE><TYPE>\"WF_SAWTOOTH\"</TYPE><AMPLITUDE>1.0</AMPLITUDE><FREQUENCY>1.0</FREQUENCY>"
        "</WAVE></TFACTORALPHA></PASS>");
    ApplyPass(shader, 0);
    // Each channel is 0.5 x 255 = 127.5, cut to 127 or 0x7F. With no TFACTORALPHA the alpha byte
    // is 0.
    EXPECT_EQ(RS(D3DRS_TEXTUREFACTOR), 0x007F7F7Fu);
    // The wave is evaluated inside ApplyPass, so the time has to be set first. Halfway through its
    // one-second period the sawtooth gives 0.5, hence alpha 0x7F over the blue 0x0000FF.
    SetTime(0.5f);
    ApplyPass(shader, 1);
    EXPECT_EQ(RS(D3DRS_TEXTUREFACTOR), 0x7F0000FFu);
}

// The log is cleared between two identical calls, so empty lists mean that the cache dropped the
// repeated states. A state set on the device behind DisplayDevice's back would put the cache out
// of step. Texture and material calls are not part of this check.
TEST_F(ApplyPassTest, UnchangedStatesAreNotSentAgain) {
    const Shader* shader = Parse("<PASS></PASS>");
    ApplyPass(shader, 0);
    ClearLog();
    ApplyPass(shader, 0);
    EXPECT_TRUE(Calls("SetRenderState").empty());
    EXPECT_TRUE(Calls("SetTextureStageState").empty());
}

TEST_F(ApplyPassTest, APassTextureIsBound) {
    MakeTexture("rock.tga");
    // Acquire has to come first, because it fills in the texture handle that ApplyPass binds. A
    // number other than #0 in the log is a real object.
    const int32_t index = ShaderManager::Acquire("rock");
    ApplyPass(ShaderManager::Get(index), 0);
    const auto bound = Calls("SetTexture 0 #");
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_NE(bound[0], "SetTexture 0 #0");
}

}  // namespace
