/*
 * Holds the constant geometry of one cube in three forms and multiplies it into templates for
 * whole batches. BuildCubeTemplate writes everything that is the same for each cube of a form; the
 * corner offsets stay in the CubeForm, for the caller to add to a cell's position when it places a
 * cube. Both functions go through GetCubeForm, so they agree on what a form number means.
 */
#include "fx/voxel_templates.h"

namespace {

// Form 0: the eight corners, some of them with a zero normal.
const int8_t kCorners0[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
const int8_t kNormals0[8][3] = {{0, 0, -1}, {0, 0, 0}, {-1, 0, 0}, {0, 0, 0},
                                {0, 0, 1},  {0, -1, 0}, {0, 1, 0}, {1, 0, 0}};
const int8_t kUvs0[8][2] = {};
// Six indices a face, in the order z = 0, z = 1, y = 0, x = 1, y = 1, x = 0. Every triangle has
// the same winding seen from outside, which back-face culling depends on.
const uint16_t kIndices0[kCubeIndexCount] = {0, 3, 2, 0, 1, 3, 4, 7, 5, 4, 6, 7, 5, 1, 0, 5, 0, 4,
                                             7, 3, 1, 7, 1, 5, 6, 2, 3, 6, 3, 7, 2, 4, 0, 2, 6, 4};

// Form 1: textured; vertices 8 to 11 repeat corners 0 to 3 with other texture coordinates.
const int8_t kCorners1[12][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1},
                                 {0, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
const int8_t kNormals1[12][3] = {{0, 0, -1}, {0, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, -1, 0},
                                 {0, 1, 0},  {1, 0, 0}, {0, 0, -1},  {0, 0, 0}, {0, 0, 1}, {0, 0, 0}};
const int8_t kUvs1[12][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 1},
                             {0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 0}};
// The two x faces use the repeated vertices 8 to 11. With 1 and 3 in place of 9 and 11, u would be
// 1 at all four corners of the x = 1 face and the texture would shrink to a line.
const uint16_t kIndices1[kCubeIndexCount] = {0, 3, 2, 0, 1, 3, 4, 7, 5, 4, 6, 7, 5, 1,  0, 5, 0,  4,
                                             6, 2, 3, 6, 3, 7, 7, 11, 9, 7, 9, 5, 10, 4, 8, 10, 6, 4};

// Form 2: four vertices a face; the z faces' normals point out of the cube, the others in.
const int8_t kCorners2[24][3] = {
    {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1},
    {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1},
    {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 1, 1}};
const int8_t kNormals2[24][3] = {
    {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1},  {0, 0, 1},  {0, 0, 1},  {0, 0, 1},
    {1, 0, 0},  {1, 0, 0},  {1, 0, 0},  {1, 0, 0},  {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0},
    {0, 1, 0},  {0, 1, 0},  {0, 1, 0},  {0, 1, 0},  {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}};
const int8_t kUvs2[24][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1},
                             {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1},
                             {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
// Vertices 0 to 7 serve the z faces, 8 to 15 the x faces and 16 to 23 the y faces; no face shares
// a vertex with another.
const uint16_t kIndices2[kCubeIndexCount] = {0,  3,  2,  0,  1,  3,  4,  7,  5,  4,  6,  7,
                                             8,  11, 10, 8,  9,  11, 12, 14, 15, 12, 15, 13,
                                             16, 18, 19, 16, 19, 17, 20, 23, 22, 20, 21, 23};

const CubeForm kForms[kCubeFormCount] = {
    {8, kCorners0, kNormals0, kUvs0, kIndices0},
    {12, kCorners1, kNormals1, kUvs1, kIndices1},
    {24, kCorners2, kNormals2, kUvs2, kIndices2},
};

}  // namespace

const CubeForm& GetCubeForm(int32_t form) {
    // A number outside 0 to 2 falls back to form 0 rather than reading past the table.
    return kForms[form >= 0 && form < kCubeFormCount ? form : 0];
}

void BuildCubeTemplate(int32_t form, CubeTemplate& cubes) {
    const CubeForm& f = GetCubeForm(form);
    cubes.vertices.assign(static_cast<size_t>(kMaxBatchCubes) * f.verticesPerCube, StandardVertex{});
    cubes.indices.resize(static_cast<size_t>(kMaxBatchCubes) * kCubeIndexCount);
    for (uint32_t cube = 0; cube < kMaxBatchCubes; ++cube) {
        for (uint32_t v = 0; v < f.verticesPerCube; ++v) {
            StandardVertex& out = cubes.vertices[cube * f.verticesPerCube + v];
            out.nx = f.normals[v][0];
            out.ny = f.normals[v][1];
            out.nz = f.normals[v][2];
            out.diffuse = 0xFFFFFFFFu;
            out.u = f.uvs[v][0];
            out.v = f.uvs[v][1];
        }
        for (uint32_t i = 0; i < kCubeIndexCount; ++i) {
            // Indices are 16 bits wide: 1500 cubes of 24 vertices end at index 35999, and a larger
            // kMaxBatchCubes must keep that last index below 65536.
            cubes.indices[cube * kCubeIndexCount + i] = static_cast<uint16_t>(f.indices[i] + cube * f.verticesPerCube);
        }
    }
}
