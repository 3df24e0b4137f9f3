/*
 * Turns plain records into the bytes of a cache file. Encode walks a FileRecord from the version
 * to the last controller owner, and the Put functions append to one growing vector, so the order
 * of the calls is the file layout. An optional count that is set replaces the container's size in
 * the output, while the contents are still written in full; that is how count and data come to
 * disagree. Triangle, Strip and OneMesh supply well-formed parts for a test to alter before
 * encoding.
 */
#pragma once
// Cache files put together byte by byte for the tests, independently of the engine's writer, so
// the reader is checked against the layout itself: an already-quantised description goes in,
// the file's bytes come out. Counts can be overridden to make damaged files.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace cachetest {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, uint8_t v) { b.push_back(v); }
inline void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Shifts give the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
inline void PutI(Bytes& b, int32_t v) { Put32(b, static_cast<uint32_t>(v)); }
// Copies the bit pattern, without converting the value: 1.0f is 0x3F800000 and becomes 00 00 80
// 3F.
inline void PutF(Bytes& b, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    Put32(b, v);
}
// Length first, then the characters without a terminator; an empty text is four zero bytes.
inline void PutText(Bytes& b, const std::string& s) {
    Put32(b, static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// Takes 17 bytes in the file (6 + 3 + 4 + 4), but PutElement spreads them over separate runs, so
// this struct is never written as one piece.
struct QVertex {
    uint16_t p[3] = {0, 0, 0};
    // Under the cache's normal quantisation 127 stands for about 0 and 255 for 1, so this is a
    // normal along z.
    uint8_t n[3] = {127, 127, 255};
    uint32_t color = 0xFFFFFFFF;
    uint16_t uv[2] = {0, 0};
};

struct ElementRecord {
    std::optional<uint32_t> vertexCount;  // the real count unless set
    std::optional<uint32_t> indexCount;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {1, 1, 1};
    std::vector<QVertex> vertices;
    float uvMin[2] = {0, 0};
    float uvMax[2] = {1, 1};
    std::string shader;
    std::vector<uint16_t> indices;
};

struct MeshRecord {
    std::string name = "BOX";
    std::optional<uint32_t> elementCount;
    std::vector<ElementRecord> elements;
    float posRot[7] = {0, 0, 0, 1, 0, 0, 0};
    float pivot[7] = {0, 0, 0, 1, 0, 0, 0};
    // Index into FileRecord::meshes; -1 stands for no parent.
    int32_t parent = -1;
};

struct CameraRecord {
    float posRot[7] = {0, 0, 0, 1, 0, 0, 0};
    float fov = 60, nearZ = 1, farZ = 1000;
    std::string name = "Camera01";
};

struct ControllerRecord {
    // Counts samples, not floats: a posrot sample is seven floats.
    std::optional<uint32_t> sampleCount;
    uint32_t rateBits = 0;  // the frame rate's four bytes
    std::vector<float> samples;
    int32_t ownerType = 0;
    int32_t ownerIndex = -1;
};

struct FileRecord {
    int32_t version = 6;
    std::optional<uint32_t> meshCount;
    std::vector<MeshRecord> meshes;
    std::optional<uint32_t> lightCount;
    // Encode copies these as they are and checks no length, so a block of another size shifts all
    // that follows.
    std::vector<Bytes> lights;  // 104 bytes each
    std::optional<uint32_t> cameraCount;
    std::vector<CameraRecord> cameras;
    // The two controller lists have no count override; a test that needs a wrong count must patch
    // the encoded bytes.
    std::vector<ControllerRecord> posRot;
    std::vector<ControllerRecord> floats;
};

inline void PutElement(Bytes& b, const ElementRecord& e) {
    // The count as written, override included, also sets the index width below: raising a 3-vertex
    // element's count to 400 makes its indices two bytes each.
    const uint32_t v = e.vertexCount.value_or(static_cast<uint32_t>(e.vertices.size()));
    Put32(b, v);
    Put32(b, e.indexCount.value_or(static_cast<uint32_t>(e.indices.size())));
    for (float f : e.boundsMin) PutF(b, f);
    for (float f : e.boundsMax) PutF(b, f);
    // One run per attribute over all vertices: positions, normals, colours, and texture
    // coordinates after their range.
    for (const QVertex& q : e.vertices) {
        for (uint16_t p : q.p) Put16(b, p);
    }
    for (const QVertex& q : e.vertices) {
        for (uint8_t n : q.n) Put8(b, n);
    }
    for (const QVertex& q : e.vertices) Put32(b, q.color);
    for (float f : e.uvMin) PutF(b, f);
    for (float f : e.uvMax) PutF(b, f);
    for (const QVertex& q : e.vertices) {
        Put16(b, q.uv[0]);
        Put16(b, q.uv[1]);
    }
    PutText(b, e.shader);
    for (uint16_t i : e.indices) {
        // Up to 255 vertices the indices are single bytes; from 256 on they take two. In the byte
        // form an index above 255 would keep only its low byte, so 300 would be written as 44.
        if (v < 256) {
            Put8(b, static_cast<uint8_t>(i));
        } else {
            Put16(b, i);
        }
    }
}

inline void PutController(Bytes& b, const ControllerRecord& c, size_t floatsPerSample) {
    // 14 floats at 7 a sample give 2. The division drops a remainder, yet every float is written,
    // so the samples should be a whole multiple.
    Put32(b, c.sampleCount.value_or(static_cast<uint32_t>(c.samples.size() / floatsPerSample)));
    Put32(b, c.rateBits);
    for (float f : c.samples) PutF(b, f);
}

inline Bytes Encode(const FileRecord& file) {
    Bytes b;
    PutI(b, file.version);
    Put32(b, file.meshCount.value_or(static_cast<uint32_t>(file.meshes.size())));
    for (const MeshRecord& m : file.meshes) {
        PutText(b, m.name);
        Put32(b, m.elementCount.value_or(static_cast<uint32_t>(m.elements.size())));
        for (const ElementRecord& e : m.elements) PutElement(b, e);
        for (float f : m.posRot) PutF(b, f);
        for (float f : m.pivot) PutF(b, f);
        PutI(b, m.parent);
    }
    Put32(b, file.lightCount.value_or(static_cast<uint32_t>(file.lights.size())));
    for (const Bytes& l : file.lights) b.insert(b.end(), l.begin(), l.end());
    Put32(b, file.cameraCount.value_or(static_cast<uint32_t>(file.cameras.size())));
    for (const CameraRecord& c : file.cameras) {
        for (float f : c.posRot) PutF(b, f);
        PutF(b, c.fov);
        PutF(b, c.nearZ);
        PutF(b, c.farZ);
        Bytes name(256, 0);
        // The name field is always 256 bytes, padded with zeros; a name of 256 characters or more
        // is cut and has no terminating zero.
        memcpy(name.data(), c.name.data(), c.name.size() < 256 ? c.name.size() : 256);
        b.insert(b.end(), name.begin(), name.end());
    }
    Put32(b, static_cast<uint32_t>(file.posRot.size()));
    for (const ControllerRecord& c : file.posRot) PutController(b, c, 7);
    // Owners follow in a second pass, after the samples of all controllers, in the same order;
    // pairing them with their controllers depends on that.
    for (const ControllerRecord& c : file.posRot) {
        PutI(b, c.ownerType);
        PutI(b, c.ownerIndex);
    }
    Put32(b, static_cast<uint32_t>(file.floats.size()));
    for (const ControllerRecord& c : file.floats) PutController(b, c, 1);
    for (const ControllerRecord& c : file.floats) {
        PutI(b, c.ownerType);
        PutI(b, c.ownerIndex);
    }
    return b;
}

// For ControllerRecord::rateBits, where a rate may be stored as a float's bits or as a plain
// integer.
inline uint32_t FloatBits(float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    return v;
}

// A triangle element of three vertices spanning the unit bounds, with its shader name.
inline ElementRecord Triangle(const std::string& shader = "") {
    ElementRecord e;
    QVertex a, b, c;
    // 65535 is the upper end of the element's bounds, so with the default bounds the corners are
    // (0,0,0), (1,0,0) and (0,1,0).
    b.p[0] = 65535;
    c.p[1] = 65535;
    e.vertices = {a, b, c};
    e.indices = {0, 1, 2};
    e.shader = shader;
    return e;
}

// An element of `count` vertices along x and triangles fanning from vertex 0.
inline ElementRecord Strip(uint32_t count) {
    ElementRecord e;
    for (uint32_t i = 0; i < count; ++i) {
        QVertex q;
        // Spreads x over the full range: four vertices get 0, 21845, 43690 and 65535. A single
        // vertex divides by 1 instead of 0.
        q.p[0] = static_cast<uint16_t>(i * 65535u / (count > 1 ? count - 1 : 1));
        q.p[1] = static_cast<uint16_t>((i & 1) ? 65535 : 0);
        e.vertices.push_back(q);
    }
    // Gives 3 x (count - 2) indices: 0 1 2, 0 2 3 for four vertices, 894 for 300. Written as i + 1
    // < count, it yields none below three vertices, where an unsigned count - 2 could wrap.
    for (uint32_t i = 1; i + 1 < count; ++i) {
        e.indices.push_back(0);
        e.indices.push_back(static_cast<uint16_t>(i));
        e.indices.push_back(static_cast<uint16_t>(i + 1));
    }
    return e;
}

// The parent is a position in the file's mesh list, so it depends on the order in which the caller
// lists the meshes.
inline MeshRecord OneMesh(const std::string& name, std::vector<ElementRecord> elements, int32_t parent = -1) {
    MeshRecord m;
    m.name = name;
    m.elements = std::move(elements);
    m.parent = parent;
    return m;
}

}  // namespace cachetest
