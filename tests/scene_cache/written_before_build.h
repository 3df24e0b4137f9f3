/*
 * Assembles in memory, with no scene text parsed, a build of one mesh, one light, one camera and
 * two controllers. Its parts are linked by number: an ID map takes each object's ID to its index
 * in a list, and a controller names its owner by ID. The values are fixed by a stored file and by
 * a test that repeats them, so changing one here means changing both.
 */
#pragma once
// A small build whose every cache field holds its own value, so that a field read from or
// written to another field's place shows. fixtures/written_before.3px is this build as the
// writer stored it before its record offsets had names.

#include <cstring>
#include <memory>

#include "scene/scene_build.h"

namespace cachetest {

inline SceneBuild WrittenBeforeBuild() {
    SceneBuild build;
    MeshEntry mesh;
    mesh.source.name = "Wing";
    MeshElement element;
    // Only the third vertex has a v other than 0, so it is the one where the reader's change of
    // sign can be seen.
    element.vertices = {SourceVertex{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0xFF102030u, 0.0f, 0.0f},
                        SourceVertex{4.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0x80405060u, 1.0f, 0.0f},
                        SourceVertex{0.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f, 0x00708090u, 0.0f, 2.0f}};
    element.indices = {0, 1, 2};
    std::strcpy(element.shaderName, "WING_SKIN");
    mesh.source.elements.push_back(element);
    mesh.posRot = PosRot{{1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f, 0.5f}};
    // Rotations list w first: {0, 1, 0, 0} reads back with x = 1.
    mesh.pivot = PosRot{{-1.0f, -2.0f, -3.0f}, {0.0f, 1.0f, 0.0f, 0.0f}};
    mesh.parent = -1;
    build.meshes.push_back(mesh);
    build.meshIds.Set(10, 0);

    SceneLight light;
    D3DLIGHT8& d = light.light;
    d.Type = D3DLIGHT_SPOT;
    d.Diffuse = {0.11f, 0.12f, 0.13f, 0.14f};
    d.Specular = {0.21f, 0.22f, 0.23f, 0.24f};
    d.Ambient = {0.31f, 0.32f, 0.33f, 0.34f};
    d.Position = {41.0f, 42.0f, 43.0f};
    d.Direction = {0.51f, 0.52f, 0.53f};
    d.Range = 61.0f;
    d.Falloff = 62.0f;
    d.Attenuation0 = 63.0f;
    d.Attenuation1 = 64.0f;
    d.Attenuation2 = 65.0f;
    d.Theta = 0.66f;
    d.Phi = 0.67f;
    build.lights.push_back(light);
    build.lightIds.Set(20, 0);

    SceneCamera camera;
    camera.position = {71.0f, 72.0f, 73.0f};
    camera.rotation = {0.8f, 0.6f, 0.0f, 0.0f};
    camera.fov = 74.0f;
    camera.nearZ = 0.75f;
    camera.farZ = 760.0f;
    std::strcpy(camera.name, "Camera.Left");
    build.cameras.push_back(camera);
    build.cameraIds.Set(30, 0);

    OwnedPosRotController walk;
    walk.controller = std::make_unique<PosRotController>();
    walk.controller->frameRate = 12.5f;
    walk.controller->samples = {PosRot{{81.0f, 82.0f, 83.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
                                PosRot{{84.0f, 85.0f, 86.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
    // 20 is the light's ID, set in lightIds above; 30 below is the camera's.
    walk.ownerId = 20;
    // The entry owns its controller through a unique_ptr, so it can be moved into the list but not
    // copied.
    build.posRotControllers.push_back(std::move(walk));
    OwnedFloatController zoom;
    zoom.controller = std::make_unique<FloatController>();
    zoom.controller->frameRate = 24;
    zoom.controller->samples = {91.0f, 92.0f, 93.0f};
    zoom.ownerId = 30;
    build.floatControllers.push_back(std::move(zoom));
    return build;
}

}  // namespace cachetest
