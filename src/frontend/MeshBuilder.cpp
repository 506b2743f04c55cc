/*
 * Builds the drawn shapes as triangle lists with a colour on each vertex. A name passed to
 * `buildMesh` is looked up in the table of `kinds()`, whose function assembles boxes, tubes, balls
 * and rings in a local Builder and hands back the finished mesh. Pieces simply overlap, since
 * nothing joins their surfaces. `finish` must come last: it fills in the morph shape and then the
 * normals of both shapes from the complete triangle list. The table and the name list taken from
 * it are made on first use and do not change afterwards.
 */
#include "frontend/MeshBuilder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace frontend {

namespace {

using glm::vec3;
using glm::vec4;

const vec4 SKIN{0.93f, 0.72f, 0.58f, 1.0f};
const vec4 SHIRT_MALE{0.20f, 0.45f, 0.85f, 1.0f};
const vec4 SHIRT_FEMALE{0.90f, 0.35f, 0.55f, 1.0f};
const vec4 SHORTS{0.15f, 0.15f, 0.22f, 1.0f};
const vec4 HAIR_MALE{0.25f, 0.16f, 0.10f, 1.0f};
const vec4 HAIR_FEMALE{0.55f, 0.32f, 0.12f, 1.0f};
const vec4 IRON{0.30f, 0.31f, 0.34f, 1.0f};
const vec4 STEEL{0.70f, 0.72f, 0.76f, 1.0f};
const vec4 PINK{0.95f, 0.45f, 0.65f, 1.0f};
const vec4 GOLD{1.0f, 0.80f, 0.20f, 1.0f};
const vec4 RUBBER{0.12f, 0.12f, 0.12f, 1.0f};

// Collects triangles; normals are computed once the shape is complete, for
// the base and the morph shape alike, from the triangles around each vertex.
class Builder {
public:
    std::uint32_t vertex(vec3 p, vec4 c) {
        MeshVertex v;
        v.position = p;
        v.colour = c;
        _mesh.vertices.push_back(v);
        return static_cast<std::uint32_t>(_mesh.vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        _mesh.indices.insert(_mesh.indices.end(), {a, b, c});
    }
    // The corners must run counter-clockwise seen from outside, because the split into a-b-c and
    // a-c-d keeps that order. Four new vertices are made on every call: quads that touch share
    // none, so each keeps its own flat normal and the edge between them stays sharp.
    void quad(vec3 a, vec3 b, vec3 c, vec3 d, vec4 colour) { // counter-clockwise
        const auto ia = vertex(a, colour), ib = vertex(b, colour), ic = vertex(c, colour), id = vertex(d, colour);
        triangle(ia, ib, ic);
        triangle(ia, ic, id);
    }

    // `half` is measured from the centre, so a half height of 0.22 at y 0.78 spans 0.56 to 1.0.
    // The six faces give 24 vertices, three at each corner, one for each face that meets there.
    void box(vec3 centre, vec3 half, vec4 colour) {
        const vec3 c = centre, h = half;
        auto p = [&](float x, float y, float z) { return c + vec3(x * h.x, y * h.y, z * h.z); };
        quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), colour);     // +x
        quad(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), colour); // -x
        quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), colour);     // +y
        quad(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), colour); // -y
        quad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), colour);     // +z
        quad(p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), colour); // -z
    }

    // A tube along `axis` (0 x, 1 y, 2 z) of radius r0 at the low end and r1
    // at the high end, with flat caps; `ring` sides share their vertices so
    // the sides shade smoothly.
    void cylinder(vec3 centre, float r0, float r1, float halfLength, int axis, vec4 colour, int sides = 20) {
        auto at = [&](float a, float r, float t) {
            vec3 local{std::cos(a) * r, t, std::sin(a) * r};
            vec3 out;
            if (axis == 1) out = local;
            else if (axis == 0) out = vec3(local.y, local.x, local.z);
            else out = vec3(local.x, local.z, local.y);
            return centre + out;
        };
        const float step = glm::two_pi<float>() / static_cast<float>(sides);
        const std::uint32_t first = static_cast<std::uint32_t>(_mesh.vertices.size());
        // One pair more than there are sides: the last repeats the first position, so the side
        // loop can reach a + 3 without wrapping. With 20 sides this makes 42 vertices, and the
        // last side's d is first + 2 * 19 + 3 = first + 41.
        for (int i = 0; i <= sides; ++i) {
            vertex(at(step * static_cast<float>(i), r0, -halfLength), colour);
            vertex(at(step * static_cast<float>(i), r1, halfLength), colour);
        }
        const bool flip = axis == 0; // swapping two axes mirrors the winding
        for (int i = 0; i < sides; ++i) {
            const std::uint32_t a = first + 2 * i, b = a + 1, c = a + 2, d = a + 3;
            if (flip) {
                triangle(a, c, b);
                triangle(b, c, d);
            } else {
                triangle(a, b, c);
                triangle(b, d, c);
            }
        }
        // Each cap gets a middle and a rim of its own instead of reusing the side vertices. Shared
        // ones would average the side and cap normals and round off the edge.
        for (int end = 0; end < 2; ++end) {
            const float t = end == 0 ? -halfLength : halfLength;
            const float r = end == 0 ? r0 : r1;
            const std::uint32_t mid = vertex(at(0.0f, 0.0f, t), colour);
            const std::uint32_t ring = static_cast<std::uint32_t>(_mesh.vertices.size());
            for (int i = 0; i <= sides; ++i) vertex(at(step * static_cast<float>(i), r, t), colour);
            for (int i = 0; i < sides; ++i) {
                const bool outward = (end == 1) != flip;
                if (outward) triangle(mid, ring + i + 1, ring + i);
                else triangle(mid, ring + i, ring + i + 1);
            }
        }
    }

    // Rows run from the bottom pole (phi 0) to the top one, and `radii` stretches each axis on its
    // own, so flat discs and ovals come from the same code. All vertices of a pole row coincide,
    // so one triangle of each square there has next to no area.
    void sphere(vec3 centre, vec3 radii, vec4 colour, int rings = 12, int sides = 20) {
        const std::uint32_t first = static_cast<std::uint32_t>(_mesh.vertices.size());
        for (int r = 0; r <= rings; ++r) {
            const float phi = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
            for (int s = 0; s <= sides; ++s) {
                const float theta = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(sides);
                const vec3 d{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
                vertex(centre + d * radii, colour);
            }
        }
        const std::uint32_t row = static_cast<std::uint32_t>(sides + 1);
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < sides; ++s) {
                const std::uint32_t a = first + r * row + s, b = a + 1, c = a + row, d = c + 1;
                triangle(a, c, b);
                triangle(b, c, d);
            }
    }

    // A ring about the `axis` through `centre`: radius R to the tube's
    // middle, tube radius r.
    void torus(vec3 centre, float R, float r, int axis, vec4 colour, int sides = 24, int tube = 10) {
        const std::uint32_t first = static_cast<std::uint32_t>(_mesh.vertices.size());
        // Both loops run one step past the last division, so the seam is doubled around the ring
        // and around the tube and no index wraps. The default 24 by 10 gives 25 * 11 = 275
        // vertices.
        for (int i = 0; i <= sides; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
            for (int j = 0; j <= tube; ++j) {
                const float b = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(tube);
                // The distance from the axis swings between R - r and R + r as b goes round: R 0.7
                // and r 0.3 leave a hole of radius 0.4 inside an outer radius of 1.0. r must stay
                // below R for a hole to remain.
                const vec3 local{(R + r * std::cos(b)) * std::cos(a), r * std::sin(b), (R + r * std::cos(b)) * std::sin(a)};
                vec3 out = local;
                if (axis == 0) out = vec3(local.y, local.x, local.z);
                else if (axis == 2) out = vec3(local.x, local.z, local.y);
                vertex(centre + out, colour);
            }
        }
        const std::uint32_t row = static_cast<std::uint32_t>(tube + 1);
        for (int i = 0; i < sides; ++i)
            for (int j = 0; j < tube; ++j) {
                const std::uint32_t a = first + i * row + j, b = a + 1, c = a + row, d = c + 1;
                // Only axis 1 leaves the coordinates as they were computed. The other two exchange
                // a pair, which mirrors the ring, so their triangles are listed in reverse to keep
                // facing outwards.
                if (axis == 1) {
                    triangle(a, b, c);
                    triangle(b, d, c);
                } else {
                    triangle(a, c, b);
                    triangle(b, c, d);
                }
            }
    }

    // The morph shape: each vertex moved by `deform` (identity when none).
    MeshData finish(const std::function<vec3(vec3)>& deform = {}) {
        // `deform` is given nothing but the position, so vertices doubled at seams and edges move
        // together and the morph shape opens no cracks there. Without one the morph copies the
        // base exactly, which `hasMorph` relies on.
        for (MeshVertex& v : _mesh.vertices) v.morphPosition = deform ? deform(v.position) : v.position;
        computeNormals(&MeshVertex::position, &MeshVertex::normal);
        computeNormals(&MeshVertex::morphPosition, &MeshVertex::morphNormal);
        return std::move(_mesh);
    }

private:
    void computeNormals(vec3 MeshVertex::*pos, vec3 MeshVertex::*nrm) {
        for (MeshVertex& v : _mesh.vertices) v.*nrm = vec3(0.0f);
        for (std::size_t i = 0; i + 2 < _mesh.indices.size(); i += 3) {
            MeshVertex& a = _mesh.vertices[_mesh.indices[i]];
            MeshVertex& b = _mesh.vertices[_mesh.indices[i + 1]];
            MeshVertex& c = _mesh.vertices[_mesh.indices[i + 2]];
            // The cross product is left unnormalised: its length is twice the triangle's area, so
            // large triangles count for more in the sum than slivers.
            const vec3 n = glm::cross(b.*pos - a.*pos, c.*pos - a.*pos);
            a.*nrm += n;
            b.*nrm += n;
            c.*nrm += n;
        }
        for (MeshVertex& v : _mesh.vertices) {
            const float len = glm::length(v.*nrm);
            // A vertex used only by triangles without area ends with a zero sum, such as the first
            // one on a sphere's bottom pole. Dividing by that length would give NaN, so it gets an
            // upward unit normal instead.
            v.*nrm = len > 1e-12f ? v.*nrm / len : vec3(0.0f, 1.0f, 0.0f);
        }
    }

    MeshData _mesh;
};

// ---- The body ------------------------------------------------------------------
// The characters face -Z (towards the camera).

MeshData torso(bool female) {
    Builder b;
    const vec4 shirt = female ? SHIRT_FEMALE : SHIRT_MALE;
    // Chest and shoulders over a narrower waist; the neck's base on top.
    const float waist = female ? 0.62f : 0.72f;
    b.cylinder({0.0f, 0.05f, 0.0f}, waist, 0.98f, 0.85f, 1, shirt);
    b.sphere({0.0f, 0.8f, 0.0f}, {0.98f, 0.2f, 0.98f}, shirt);
    b.cylinder({0.0f, 0.92f, 0.0f}, 0.3f, 0.3f, 0.08f, 1, SKIN, 12);
    b.cylinder({0.0f, -0.88f, 0.0f}, waist, waist, 0.12f, 1, SHORTS);
    // Bulky: the chest deepens and the shoulders broaden more than the
    // waist, and not so far that the arms (which hang at the lean
    // shoulders' width) disappear into the torso.
    return b.finish([](vec3 p) {
        const float up = std::clamp((p.y + 1.0f) * 0.5f, 0.0f, 1.0f); // 0 at the waist, 1 at the shoulders
        // Both scales grow with height: a shoulder point at x 0.98, y 0.8 has up 0.9 and sx 1.246,
        // so it moves to x 1.22, while its depth grows by 1.84. The bulky shape therefore leaves
        // the unit box, which holds the base shape only.
        const float sx = 1.12f + 0.14f * up;
        const float sz = 1.3f + 0.6f * up;
        return vec3(p.x * sx, p.y, p.z * sz);
    });
}

MeshData legs(bool female) {
    Builder b;
    const float hip = female ? 0.95f : 1.0f;
    b.box({0.0f, 0.78f, 0.0f}, {hip, 0.22f, 0.9f}, SHORTS);
    for (float x : {-0.5f, 0.5f}) {
        b.cylinder({x * hip, 0.45f, 0.0f}, 0.4f, 0.48f, 0.2f, 1, SHORTS, 16);
        b.cylinder({x * hip, -0.3f, 0.0f}, 0.3f, 0.42f, 0.58f, 1, SKIN, 16);
        b.box({x * hip, -0.93f, -0.15f}, {0.3f, 0.07f, 0.75f}, RUBBER);
    }
    // Bulky: thighs and calves thicken, the feet stay.
    return b.finish([](vec3 p) {
        if (p.y < -0.86f) return p;
        // Thickens each leg about its own middle; scaling about x 0 would also push the legs
        // apart. A point at x 0.8 goes to 0.5 + 0.3 * 1.45 = 0.935.
        const float cx = p.x > 0.0f ? 0.5f : -0.5f;
        return vec3(cx + (p.x - cx) * 1.45f, p.y, p.z * 1.4f);
    });
}

MeshData head(bool female) {
    Builder b;
    b.sphere({0.0f, -0.05f, 0.0f}, {0.92f, 0.95f, 0.92f}, SKIN);
    // Raised and set slightly back, so it covers the crown but leaves the face clear: at y 0 the
    // skin reaches z -0.92 while the hair stops near -0.85.
    b.sphere({0.0f, 0.25f, 0.05f}, {0.98f, 0.75f, 0.95f}, female ? HAIR_FEMALE : HAIR_MALE, 8, 16);
    if (female) b.sphere({0.0f, -0.2f, 0.55f}, {0.6f, 0.7f, 0.45f}, HAIR_FEMALE, 8, 12);
    const vec4 eye{0.1f, 0.1f, 0.12f, 1.0f};
    b.sphere({-0.32f, 0.0f, -0.82f}, {0.11f, 0.13f, 0.08f}, eye, 6, 8);
    b.sphere({0.32f, 0.0f, -0.82f}, {0.11f, 0.13f, 0.08f}, eye, 6, 8);
    return b.finish();
}

// r0 is the radius at the low end and r1 at the high end. The flat ball spans y 0.8 to 1.0 and
// rounds only the high end; the low end stops flat at -0.92.
MeshData limb(vec4 colour, float r0, float r1) {
    Builder b;
    b.cylinder({0.0f, 0.0f, 0.0f}, r0, r1, 0.92f, 1, colour, 16);
    b.sphere({0.0f, 0.9f, 0.0f}, {r1, 0.1f, r1}, colour, 6, 16);
    return b.finish();
}

MeshData hand() {
    Builder b;
    b.sphere({0.0f, 0.0f, 0.0f}, {0.95f, 1.0f, 0.85f}, SKIN);
    return b.finish();
}

// ---- The gym --------------------------------------------------------------------

MeshData floorMesh() {
    Builder b;
    // A chequered rubber floor, tiles of an eighth of the width.
    const int tiles = 8;
    for (int i = 0; i < tiles; ++i)
        for (int j = 0; j < tiles; ++j) {
            const float x0 = -1.0f + 2.0f * static_cast<float>(i) / tiles, x1 = x0 + 2.0f / tiles;
            const float z0 = -1.0f + 2.0f * static_cast<float>(j) / tiles, z1 = z0 + 2.0f / tiles;
            const vec4 c = (i + j) % 2 ? vec4(0.36f, 0.33f, 0.31f, 1.0f) : vec4(0.30f, 0.28f, 0.27f, 1.0f);
            b.quad({x0, 1.0f, z0}, {x0, 1.0f, z1}, {x1, 1.0f, z1}, {x1, 1.0f, z0}, c);
        }
    // The slab's top stops at y 0.98, below the tiles at 1.0. At equal height the two surfaces
    // would flicker through each other.
    b.box({0.0f, 0.0f, 0.0f}, {1.0f, 0.98f, 1.0f}, vec4(0.22f, 0.2f, 0.2f, 1.0f));
    return b.finish();
}

MeshData wallMesh() {
    Builder b;
    b.box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, vec4(0.55f, 0.6f, 0.68f, 1.0f));
    // A dark skirting and a coloured stripe on the side facing the room.
    b.box({0.0f, -0.9f, -1.02f}, {1.0f, 0.1f, 0.02f}, vec4(0.2f, 0.2f, 0.24f, 1.0f));
    b.box({0.0f, 0.1f, -1.02f}, {1.0f, 0.06f, 0.02f}, vec4(0.95f, 0.55f, 0.15f, 1.0f));
    // A rack of plates leaning on the wall, and a mirror.
    b.box({0.0f, 0.05f, -1.03f}, {0.12f, 0.3f, 0.02f}, vec4(0.75f, 0.85f, 0.92f, 1.0f));
    for (float x : {-0.6f, -0.52f, 0.55f, 0.62f}) b.cylinder({x, -0.72f, -1.1f}, 0.12f, 0.12f, 0.05f, 2, IRON);
    return b.finish();
}

// ---- Held items -------------------------------------------------------------------
// Along X in the hand, about 2 units long in the unit space.

MeshData dumbbell(vec4 weights) {
    Builder b;
    // The bar ends at 0.9, inside weights that span 0.5 to 0.94, so its caps are hidden and the
    // grip shows between -0.5 and 0.5.
    b.cylinder({0.0f, 0.0f, 0.0f}, 0.18f, 0.18f, 0.9f, 0, STEEL, 12);
    for (float x : {-0.72f, 0.72f}) b.cylinder({x, 0.0f, 0.0f}, 0.9f, 0.9f, 0.22f, 0, weights);
    return b.finish();
}

MeshData barbell(vec4 bar, vec4 plates) {
    Builder b;
    b.cylinder({0.0f, 0.0f, 0.0f}, 0.1f, 0.1f, 1.0f, 0, bar, 10);
    for (float x : {-0.8f, -0.68f, 0.68f, 0.8f}) b.cylinder({x, 0.0f, 0.0f}, 1.0f, 1.0f, 0.05f, 0, plates);
    return b.finish();
}

MeshData kettlebell() {
    Builder b;
    b.sphere({0.0f, -0.25f, 0.0f}, {0.75f, 0.75f, 0.75f}, IRON);
    // The ring's lower arc sinks into the ball, whose top is at y 0.5, so only the upper part
    // shows as a handle, up to 0.99.
    b.torus({0.0f, 0.45f, 0.0f}, 0.42f, 0.12f, 2, IRON);
    return b.finish();
}

MeshData ball(vec4 c, vec3 radii) {
    Builder b;
    b.sphere({0.0f, 0.0f, 0.0f}, radii, c, 14, 24);
    return b.finish();
}

MeshData plate() {
    Builder b;
    b.torus({0.0f, 0.0f, 0.0f}, 0.62f, 0.36f, 2, IRON, 28, 8);
    return b.finish();
}

MeshData sandbag() {
    Builder b;
    b.cylinder({0.0f, 0.0f, 0.0f}, 0.7f, 0.7f, 0.85f, 0, vec4(0.55f, 0.5f, 0.3f, 1.0f));
    b.box({0.0f, 0.7f, 0.0f}, {0.3f, 0.08f, 0.1f}, RUBBER);
    return b.finish();
}

MeshData tyre() {
    Builder b;
    b.torus({0.0f, 0.0f, 0.0f}, 0.7f, 0.3f, 2, RUBBER, 28, 10);
    return b.finish();
}

MeshData anvil() {
    Builder b;
    b.box({0.0f, 0.6f, 0.0f}, {1.0f, 0.3f, 0.5f}, IRON);
    b.box({0.0f, 0.0f, 0.0f}, {0.4f, 0.35f, 0.35f}, IRON);
    b.box({0.0f, -0.65f, 0.0f}, {0.7f, 0.3f, 0.6f}, IRON);
    return b.finish();
}

MeshData logMesh() {
    Builder b;
    b.cylinder({0.0f, 0.0f, 0.0f}, 0.8f, 0.75f, 1.0f, 0, vec4(0.5f, 0.32f, 0.18f, 1.0f));
    return b.finish();
}

MeshData girder() {
    Builder b;
    const vec4 red{0.75f, 0.22f, 0.16f, 1.0f};
    b.box({0.0f, 0.85f, 0.0f}, {1.0f, 0.12f, 0.8f}, red);
    // The upright reaches y 0.75 and the upper plate begins at 0.73, with the same below, so they
    // overlap and no gap shows.
    b.box({0.0f, 0.0f, 0.0f}, {1.0f, 0.75f, 0.15f}, red);
    b.box({0.0f, -0.85f, 0.0f}, {1.0f, 0.12f, 0.8f}, red);
    return b.finish();
}

struct Kind {
    const char* name;
    std::function<MeshData()> build;
};

// A new row is enough for both `buildMesh` and `knownMeshKinds`. Names must be unique, because the
// search stops at the first match and a second row of that name would not be reached.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {"male_torso", [] { return torso(false); }},
        {"female_torso", [] { return torso(true); }},
        {"male_legs", [] { return legs(false); }},
        {"female_legs", [] { return legs(true); }},
        {"male_head", [] { return head(false); }},
        {"female_head", [] { return head(true); }},
        {"male_upper_arm", [] { return limb(SKIN, 0.85f, 1.0f); }},
        {"female_upper_arm", [] { return limb(SKIN, 0.8f, 0.95f); }},
        {"male_forearm", [] { return limb(SKIN, 0.75f, 0.95f); }},
        {"female_forearm", [] { return limb(SKIN, 0.7f, 0.9f); }},
        {"male_hand", hand},
        {"female_hand", hand},
        {"gym_floor", floorMesh},
        {"gym_wall", wallMesh},
        {"dumbbell", [] { return dumbbell(PINK); }},
        {"kettlebell", kettlebell},
        {"medicine_ball", [] { return ball(vec4(0.75f, 0.2f, 0.2f, 1.0f), vec3(0.9f)); }},
        {"plate", plate},
        {"barbell", [] { return barbell(STEEL, IRON); }},
        {"sandbag", sandbag},
        {"tyre", tyre},
        {"anvil", anvil},
        {"stone", [] { return ball(vec4(0.6f, 0.58f, 0.55f, 1.0f), vec3(1.0f, 0.9f, 0.95f)); }},
        {"log", logMesh},
        {"girder", girder},
        {"golden_barbell", [] { return barbell(GOLD, GOLD); }},
        // the kinds of the items that have a model of their own
        {"pink_dumbbell", [] { return dumbbell(PINK); }},
        {"steel_dumbbell", [] { return dumbbell(STEEL); }},
        {"heavy_kettlebell", kettlebell},
        {"short_barbell", [] { return barbell(STEEL, IRON); }},
        {"olympic_barbell", [] { return barbell(STEEL, IRON); }},
        {"giant_plate", plate},
    };
    return table;
}

} // namespace

bool MeshData::hasMorph() const {
    for (const MeshVertex& v : vertices)
        if (v.morphPosition != v.position) return true;
    return false;
}

std::optional<MeshData> buildMesh(std::string_view kind) {
    // Names must match to the letter, case included. The mesh is built anew on every call, so a
    // caller that needs it often does better to keep the result.
    for (const Kind& k : kinds())
        if (kind == k.name) return k.build();
    return std::nullopt;
}

MeshData buildFallbackBox(glm::vec4 colour) {
    Builder b;
    b.box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, colour);
    return b.finish();
}

// Keeps the table's order. The list is filled once, and the reference stays valid until the
// program shuts down.
const std::vector<std::string>& knownMeshKinds() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Kind& k : kinds()) out.emplace_back(k.name);
        return out;
    }();
    return names;
}

} // namespace frontend
