#pragma once
// The run-time form of one exported scene: meshes in a hierarchy, cameras, lights and the
// controllers that animate them, with the fog, viewport and camera shake the scene effect sets.
// The scene owns everything it lists.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/virtual_screen.h"
#include "scene/controllers.h"
#include "scene/drawable.h"
#include "scene/mesh.h"
#include "scene/scene_camera.h"
#include "scene/scene_light.h"

class Camera;

// Lights the device is given; later ones are ignored.
constexpr uint32_t kMaxSceneLights = 8;

class Scene : public Drawable {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() override;

    // Frees everything the scene holds and resets every field but the start time and offset.
    void Clear();
    // Stores the start time and gives it to every mesh, light and camera, in that order.
    void SetStartTime(float time);
    void SetTimeOffset(float offset) { timeOffset = offset; }
    // The last camera whose name matches regardless of case becomes current; no match changes
    // nothing.
    void SelectCamera(const char* name);
    // The first mesh whose (upper-case) name equals name byte for byte, or null.
    Mesh* FindMesh(const char* name) const;
    void SetFog(bool enabled, float start, float end, uint32_t color);
    // In the 640x480 virtual screen, stored as given; drawing clips it to the screen.
    void SetViewport(float vx, float vy, float vw, float vh);
    // Shake amplitudes along the camera's right, up and forward axes, fading out over duration.
    void SetNoise(float nx, float ny, float nz, float start, float duration);

    // Takes the meshes, lights, cameras and controllers of a scene built again, giving this
    // one's to it; what the scene effect set (fog, viewport, shake, times) stays. The current
    // camera stays when the new scene has one of that index, else it is the first.
    void TakeContents(Scene& built);

    // Hands every element whose shader is marked for the voxelizer to it, mesh by mesh.
    void RegisterVoxelElements();

    // Fills and applies camera for scene time t: -1 (nothing set) when the scene has no camera.
    int SetupCamera(Camera* camera, float t);
    // Draws the scene at the current demo time plus the offset and flushes the render queue;
    // clearColor paints the viewport black as its depth is reset.
    void Draw(bool clearColor);
    // As a Drawable: both arguments are ignored.
    void Draw(const Camera* camera, int flags) override;

    // Building (for the loaders): a new empty mesh at the end of the list, owned by the scene.
    Mesh* AddMesh();
    PosRotController* AddPosRotController();
    FloatController* AddFloatController();
    // Makes parent the child's parent and attaches the child to it: -1, leaving the child
    // without a parent, when that would close a loop of parents (or parent is the child).
    int SetParent(Mesh* child, Mesh* parent);
    // Links mesh i to mesh parents[i] (list positions; -1, or one out of the list, for none) as
    // SetParent called for each mesh in list order would, with no walk up per mesh: the links
    // that would close a loop of parents are left out. For meshes not yet linked.
    void LinkParents(const std::vector<int32_t>& parents);

    bool fogEnabled = false;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    uint32_t fogColor = 0xFFFFFFFF;
    float x = 0.0f;
    float y = 0.0f;
    float w = DisplayDevice::kVirtualWidth;
    float h = DisplayDevice::kVirtualHeight;
    float noiseAmplitude[3] = {0.0f, 0.0f, 0.0f};  // along the camera's X, Y and Z
    float noiseStart = 0.0f;
    float noiseDuration = 0.0f;
    float startTime = 0.0f;
    float timeOffset = 0.0f;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<SceneLight> lights;
    std::vector<SceneCamera> cameras;
    std::vector<std::unique_ptr<PosRotController>> posRotControllers;
    std::vector<std::unique_ptr<FloatController>> floatControllers;
    int32_t currentCamera = 0;

private:
    // Uniform in [0, 1) for the camera shake; any uniform generator serves.
    float NextNoiseUniform();
    uint32_t noiseState_ = 0x2545F491u;
};
