/*
 * Writes a loaded scene to a stream as indented text: meshes, cameras, lights, then controllers.
 * PrintSceneInfo runs one printer per section, and these only read the scene. Objects point to
 * their controllers but not the other way round, so the last section first builds maps from
 * controller address to owner and looks each controller up there. Shader names come from
 * ShaderManager, which must still be running when the meshes are printed.
 */
#include "app/commands/scene_info.h"

#include <string>
#include <unordered_map>

#include "files/path.h"
#include "render/shader_manager.h"
#include "scene/scene.h"

namespace {

// -1 marks an element without a shader and is tested first, so the manager is not asked about it.
// A failed lookup gives the same "(none)". The name is returned as a std::string because the
// buffer ends with this call.
std::string ShaderName(int32_t shader) {
    char name[kMaxPath];
    if (shader == -1 || ShaderManager::GetName(shader, name) != 0) return "(none)";
    return name;
}

const char* LightType(D3DLIGHTTYPE type) {
    switch (type) {
        case D3DLIGHT_POINT: return "point";
        case D3DLIGHT_SPOT: return "spot";
        case D3DLIGHT_DIRECTIONAL: return "directional";
    }
    // Reached when the type is none of the three enumerators, such as 0 in a light that was never
    // filled in.
    return "unknown";
}

// A position-rotation controller repeats every (n - 1) samples, a float controller every n.
double PosRotDuration(const PosRotController& c) {
    // 61 samples at 30 a second last 60 / 30 = 2 s. The test for more than one sample also keeps a
    // count of 0 from reaching the subtraction, and the rate test prevents a division by zero.
    return c.SampleCount() > 1 && c.frameRate > 0.0f ? (c.SampleCount() - 1) / static_cast<double>(c.frameRate) : 0.0;
}

double FloatDuration(const FloatController& c) {
    // 45 samples at 30 a second last 1.5 s; the cast to double keeps that fraction.
    return c.frameRate > 0 ? c.SampleCount() / static_cast<double>(c.frameRate) : 0.0;
}

// Who each position-rotation controller moves, found in one pass over the scene's objects (a
// search per controller would cost meshes times controllers). The first owner listed wins.
std::unordered_map<const PosRotController*, std::string> PosRotOwners(const Scene& scene) {
    // The keys are the addresses of the scene's own controllers, so the map is of use only while
    // the scene lives.
    std::unordered_map<const PosRotController*, std::string> owners;
    for (const auto& mesh : scene.meshes) {
        // emplace leaves an existing entry alone, which is what makes the first owner win: a
        // controller shared by a mesh and a light is reported as the mesh's.
        if (mesh->controller) owners.emplace(mesh->controller, "mesh " + mesh->geometry->name);
    }
    for (const SceneCamera& camera : scene.cameras) {
        if (camera.controller) owners.emplace(camera.controller, std::string("camera ") + camera.name);
    }
    for (size_t i = 0; i < scene.lights.size(); ++i) {
        // Lights are told apart by index, the same number PrintLights gives them.
        if (scene.lights[i].controller) owners.emplace(scene.lights[i].controller, "light " + std::to_string(i));
    }
    return owners;
}

// A camera's field of view is the one use of a float controller looked for here; a controller used
// in no camera is printed with "no owner".
std::unordered_map<const FloatController*, std::string> FloatOwners(const Scene& scene) {
    std::unordered_map<const FloatController*, std::string> owners;
    for (const SceneCamera& camera : scene.cameras) {
        if (camera.fovController) owners.emplace(camera.fovController, std::string("field of view of camera ") + camera.name);
    }
    return owners;
}

// A mesh at the top of the hierarchy has a null parent and gets "-".
std::string ParentName(const Mesh& mesh) { return mesh.parent ? mesh.parent->geometry->name : "-"; }

void PrintMeshes(const Scene& scene, FILE* out) {
    fprintf(out, "meshes: %zu\n", scene.meshes.size());
    for (const auto& mesh : scene.meshes) {
        const MeshGeometry& g = *mesh->geometry;
        // The total is summed from the elements, so it agrees with the counts listed below it.
        uint32_t triangles = 0;
        for (const RenderItem& item : g.elements) triangles += item.triangleCount;
        // A vertexBuffer of -1 means that no buffer was made and the vertices are in system
        // memory.
        fprintf(out, "  %s: %u elements, %zu vertices, %u triangles, radius %.3f, parent %s, %s%s\n", g.name.c_str(),
                g.ElementCount(), g.vertices.size(), triangles, static_cast<double>(g.radius),
                ParentName(*mesh).c_str(), g.vertexBuffer != -1 ? "static buffers" : "system memory",
                mesh->visible ? "" : ", hidden");
        for (uint32_t i = 0; i < g.ElementCount(); ++i) {
            const RenderItem& item = g.elements[i];
            fprintf(out, "    element %u: shader %s, %u vertices, %u triangles\n", i, ShaderName(item.shader).c_str(),
                    item.vertexCount, item.triangleCount);
        }
    }
}

void PrintCameras(const Scene& scene, FILE* out) {
    fprintf(out, "cameras: %zu\n", scene.cameras.size());
    for (const SceneCamera& c : scene.cameras) {
        fprintf(out, "  %s: position (%.3f, %.3f, %.3f), fov %.2f, near %.3f, far %.3f%s%s\n", c.name,
                static_cast<double>(c.position.x), static_cast<double>(c.position.y), static_cast<double>(c.position.z),
                static_cast<double>(c.fov), static_cast<double>(c.nearZ), static_cast<double>(c.farZ),
                c.controller ? ", animated" : "", c.fovController ? ", animated field of view" : "");
    }
}

void PrintLights(const Scene& scene, FILE* out) {
    fprintf(out, "lights: %zu\n", scene.lights.size());
    for (size_t i = 0; i < scene.lights.size(); ++i) {
        const D3DLIGHT8& l = scene.lights[i].light;
        // The colour is the diffuse one alone. Direct3D ignores the position of a directional
        // light, though it is printed for that type too.
        fprintf(out, "  light %zu: %s, colour (%.3f, %.3f, %.3f), position (%.3f, %.3f, %.3f)%s\n", i,
                LightType(l.Type), static_cast<double>(l.Diffuse.r), static_cast<double>(l.Diffuse.g),
                static_cast<double>(l.Diffuse.b), static_cast<double>(l.Position.x), static_cast<double>(l.Position.y),
                static_cast<double>(l.Position.z), scene.lights[i].controller ? ", animated" : "");
    }
}

void PrintControllers(const Scene& scene, FILE* out) {
    fprintf(out, "controllers: %zu position-rotation, %zu float\n", scene.posRotControllers.size(),
            scene.floatControllers.size());
    const auto owners = PosRotOwners(scene);
    for (size_t i = 0; i < scene.posRotControllers.size(); ++i) {
        const PosRotController& c = *scene.posRotControllers[i];
        // c refers to the controller itself, so &c is the address the objects hold and not that of
        // the slot in the scene's list.
        const auto owner = owners.find(&c);
        fprintf(out, "  position-rotation %zu: %u samples at %.3f/s, %.3f s, %s\n", i, c.SampleCount(),
                static_cast<double>(c.frameRate), PosRotDuration(c),
                owner != owners.end() ? owner->second.c_str() : "no owner");
    }
    const auto fovOwners = FloatOwners(scene);
    for (size_t i = 0; i < scene.floatControllers.size(); ++i) {
        const FloatController& c = *scene.floatControllers[i];
        const auto owner = fovOwners.find(&c);
        fprintf(out, "  float %zu: %u samples at %d/s, %.3f s, %s\n", i, c.SampleCount(), c.frameRate,
                FloatDuration(c), owner != fovOwners.end() ? owner->second.c_str() : "no owner");
    }
}

}  // namespace

// The path serves only as the heading; nothing is opened here.
void PrintSceneInfo(const char* path, const Scene& scene, FILE* out) {
    fprintf(out, "scene %s\n", path);
    PrintMeshes(scene, out);
    PrintCameras(scene, out);
    PrintLights(scene, out);
    PrintControllers(scene, out);
}
