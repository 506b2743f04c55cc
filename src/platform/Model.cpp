/*
 * Turns a model file into plain data, checks that its parts fit together, and measures it at rest.
 * Loading picks the baked or the glTF reader by file extension or leading bytes. The measuring
 * path walks the node tree from the roots to get a world matrix per node, then runs the vertices
 * through those matrices, or through the first skin's joints, to grow boxes. These walks index
 * nodes, meshes and joints unchecked, so a model must pass modelFault before it is measured. A box
 * model built in code serves where no file can be used.
 */
#include "platform/Model.h"

#include "platform/BakedModel.h"
#include "platform/FileBytes.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <optional>

namespace engine {

std::size_t ModelMesh::triangleCount() const {
    std::size_t n = 0;
    // Three indices make one triangle, so 36 indices count as 12.
    for (const auto& p : primitives) n += p.indices.size() / 3;
    return n;
}

// A linear search: when two targets share a name the first one wins.
int ModelMesh::morphIndex(std::string_view target) const {
    for (std::size_t i = 0; i < morphTargets.size(); ++i)
        if (morphTargets[i] == target) return static_cast<int>(i);
    return -1;
}

glm::mat4 ModelNode::localMatrix() const {
    // Read right to left: a point is scaled, then turned, then moved. With scale 2, no rotation
    // and translation x = 5, local x = 1 lands at 7; another order would scale or turn the
    // translation as well.
    return glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), scale);
}

int Model::findNode(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer refers into `meshes`, so adding or removing meshes, or destroying the model, can
// leave it dangling.
const ModelMesh* Model::findMesh(std::string_view name) const {
    for (const auto& m : meshes)
        if (m.name == name) return &m;
    return nullptr;
}

const AnimationClip* Model::findClip(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name() == name) return &c;
    return nullptr;
}

std::vector<glm::mat4> Model::restWorldMatrices() const {
    // A node that no root reaches keeps the identity matrix.
    std::vector<glm::mat4> world(nodes.size(), glm::mat4(1.0f));
    // Parents come before children in this walk, whatever the file order.
    std::vector<int> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const ModelNode& n = nodes[i];
        // The parent's matrix is final here, because a child is pushed only after its parent has
        // been popped and computed.
        world[i] = (n.parent >= 0 ? world[n.parent] : glm::mat4(1.0f)) * n.localMatrix();
        // Pushed in reverse so that the first child is popped first, giving depth-first file
        // order.
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.push_back(*it);
    }
    return world;
}

// Skinned vertices follow the joints of the first skin, others the matrix of their node. A mesh
// used by two nodes is measured once for each.
Bounds Model::restBounds(float morphWeight) const {
    const auto world = restWorldMatrices();
    std::vector<glm::mat4> skinMatrices;
    if (!skins.empty()) {
        const ModelSkin& s = skins.front();
        // The inverse bind matrix takes a vertex from the mesh's bind space into the joint's
        // space, and the joint's world matrix then places it in the model.
        for (std::size_t j = 0; j < s.joints.size(); ++j) skinMatrices.push_back(world[s.joints[j]] * s.inverseBindMatrices[j]);
    }
    bool any = false;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (std::size_t ni = 0; ni < nodes.size(); ++ni) {
        const ModelNode& n = nodes[ni];
        if (n.mesh < 0) continue;
        for (const ModelPrimitive& p : meshes[n.mesh].primitives) {
            for (std::size_t v = 0; v < p.vertices.size(); ++v) {
                glm::vec3 pos = p.vertices[v].position;
                // Offsets are added before skinning, so the joints move the morphed shape.
                for (const ModelMorph& m : p.morphs) pos += m.positionOffsets[v] * morphWeight;
                glm::vec4 out;
                if (n.skinned && !skinMatrices.empty()) {
                    glm::mat4 skin(0.0f);
                    // Blends the four joint matrices by weight. The node's own world matrix is
                    // left out, since the joints already place the vertex.
                    for (int k = 0; k < 4; ++k) skin += skinMatrices[p.vertices[v].joints[k]] * p.vertices[v].weights[k];
                    out = skin * glm::vec4(pos, 1.0f);
                } else {
                    out = world[ni] * glm::vec4(pos, 1.0f);
                }
                const glm::vec3 w(out);
                // The first vertex sets both corners. Starting from the zero vectors would stretch
                // the box to the origin; they remain only when nothing is drawn, giving a box of
                // no size there.
                lo = any ? glm::min(lo, w) : w;
                hi = any ? glm::max(hi, w) : w;
                any = true;
            }
        }
    }
    return Bounds::fromMinMax(lo, hi);
}

ModelExtent Model::measuredExtent() const {
    ModelExtent e{restBounds(0.0f), restBounds(1.0f), {}};
    if (skins.empty()) return e;
    const ModelSkin& skin = skins.front();
    // Starting at the opposite extremes lets the first vertex replace both corners.
    std::vector<glm::vec3> lo(skin.joints.size(), glm::vec3(std::numeric_limits<float>::max()));
    std::vector<glm::vec3> hi(skin.joints.size(), glm::vec3(-std::numeric_limits<float>::max()));
    std::vector<bool> any(skin.joints.size(), false);
    for (const ModelMesh& mesh : meshes) {
        if (!mesh.skinned) continue;
        for (const ModelPrimitive& p : mesh.primitives)
            for (const ModelVertex& v : p.vertices)
                for (int k = 0; k < 4; ++k) {
                    const std::size_t j = v.joints[k];
                    // Over half means at most one joint claims a vertex whose weights sum to 1:
                    // 0.6 and 0.4 count for the first joint, 0.5 and 0.5 for neither. The negated
                    // test also drops NaN weights.
                    if (j >= skin.joints.size() || !(v.weights[k] > 0.5f)) continue;
                    const glm::vec3 q(skin.inverseBindMatrices[j] * glm::vec4(v.position, 1.0f));
                    lo[j] = glm::min(lo[j], q);
                    hi[j] = glm::max(hi[j], q);
                    any[j] = true;
                }
    }
    e.joints.resize(skin.joints.size());
    // A joint that claimed no vertex stays empty, as its corners still hold the starting extremes.
    for (std::size_t j = 0; j < skin.joints.size(); ++j)
        if (any[j]) e.joints[j] = Bounds::fromMinMax(lo[j], hi[j]);
    return e;
}

ModelExtent Model::extent() const { return bakedExtent ? *bakedExtent : measuredExtent(); }

// Counts what is drawn: a mesh used by two nodes counts twice, one used by none not at all.
std::size_t Model::triangleCount() const {
    std::size_t n = 0;
    for (const auto& node : nodes)
        if (node.mesh >= 0) n += meshes[node.mesh].triangleCount();
    return n;
}

// Checks run in dependency order: each index is proved in range before a later check uses it. The
// first fault found is returned.
std::optional<std::string> modelFault(const Model& m) {
    const auto inRange = [](int i, std::size_t n) { return i >= 0 && static_cast<std::size_t>(i) < n; };
    const std::size_t nodes = m.nodes.size();
    for (std::size_t i = 0; i < nodes; ++i) {
        const ModelNode& n = m.nodes[i];
        const std::string where = "node \"" + n.name + "\"";
        // Only -1 means no parent; other negative values are refused here.
        if (n.parent != -1 && !inRange(n.parent, nodes)) return where + ": parent " + std::to_string(n.parent) + " does not exist";
        if (n.parent >= 0 && std::find(m.nodes[n.parent].children.begin(), m.nodes[n.parent].children.end(),
                                       static_cast<int>(i)) == m.nodes[n.parent].children.end())
            return where + ": its parent does not list it as a child";
        for (int c : n.children)
            if (!inRange(c, nodes) || m.nodes[c].parent != static_cast<int>(i))
                return where + ": child " + std::to_string(c) + " does not exist or has another parent";
        if (n.mesh != -1 && !inRange(n.mesh, m.meshes.size())) return where + ": mesh " + std::to_string(n.mesh) + " does not exist";
    }
    std::vector<int> roots;
    for (std::size_t i = 0; i < nodes; ++i)
        if (m.nodes[i].parent < 0) roots.push_back(static_cast<int>(i));
    // Compares order as well, so the right roots in another order are refused too.
    if (roots != m.roots) return std::string("the roots are not the nodes without a parent");
    // With parents and children agreeing, a cycle leaves nodes no root reaches.
    std::size_t reached = 0;
    // The bound on `reached` ends the walk even if children are listed repeatedly.
    for (std::vector<int> stack = roots; !stack.empty() && reached <= nodes;) {
        const int i = stack.back();
        stack.pop_back();
        ++reached;
        for (int c : m.nodes[i].children) stack.push_back(c);
    }
    // Two nodes that are each other's parent and child pass the checks above, but leave no root: 0
    // reached out of 2.
    if (reached != nodes) return std::string("the node tree has a cycle");

    for (std::size_t s = 0; s < m.skins.size(); ++s) {
        const ModelSkin& skin = m.skins[s];
        for (int j : skin.joints)
            if (!inRange(j, nodes)) return "skin " + std::to_string(s) + ": joint node " + std::to_string(j) + " does not exist";
        if (skin.inverseBindMatrices.size() != skin.joints.size())
            return "skin " + std::to_string(s) + ": one inverse bind matrix per joint is needed";
    }
    // Skinned meshes are drawn and measured with the first skin.
    const std::size_t joints = m.skins.empty() ? 0 : m.skins.front().joints.size();
    for (const ModelMesh& mesh : m.meshes) {
        const std::string where = "mesh \"" + mesh.name + "\"";
        for (const ModelPrimitive& p : mesh.primitives) {
            if (p.material != -1 && !inRange(p.material, m.materials.size()))
                return where + ": material " + std::to_string(p.material) + " does not exist";
            const std::size_t n = p.vertices.size();
            if (p.indices.size() % 3 != 0) return where + ": the index count is not a multiple of 3";
            for (std::uint32_t i : p.indices)
                if (i >= n) return where + ": index " + std::to_string(i) + " is past the " + std::to_string(n) + " vertices";
            if (p.morphs.size() != mesh.morphTargets.size())
                return where + ": a primitive has " + std::to_string(p.morphs.size()) + " morph targets, the mesh names " +
                       std::to_string(mesh.morphTargets.size());
            for (const ModelMorph& morph : p.morphs)
                if (morph.positionOffsets.size() != n || (!morph.normalOffsets.empty() && morph.normalOffsets.size() != n))
                    return where + ": a morph target differs in count from the vertices";
            if (!mesh.skinned) continue;
            for (std::size_t v = 0; v < n; ++v) {
                const glm::vec4& w = p.vertices[v].weights;
                // Written as a negation so that a NaN sum is refused too.
                if (!(w.x + w.y + w.z + w.w > 0.0f)) return where + ": is skinned but vertex " + std::to_string(v) + " has no joint weight";
                // All four joints are checked, even those of weight 0, because restBounds indexes
                // with all four. Without a skin `joints` is 0, so every skinned vertex is refused.
                for (std::uint16_t j : p.vertices[v].joints)
                    if (j >= joints)
                        return where + ": vertex " + std::to_string(v) + " names joint " + std::to_string(j) + " of a skin with " +
                               std::to_string(joints);
            }
        }
    }
    return std::nullopt;
}

Result<Model> loadModel(const std::filesystem::path& file) {
    auto bytes = readFileBytes(file, file.string() + ":");
    if (!bytes) return bytes.error();
    // Only a view: `bytes` must stay alive while the parsers read it.
    const std::span<const unsigned char> data(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    const bool baked = file.extension() == BAKED_MODEL_EXTENSION || isBakedModel(data);
    if (!baked) return parseModel(data, file.string());
    auto scene = parseBakedModel(data, file.string());
    // A baked model is read whole here: its geometry file beside it too.
    if (!scene) return scene;
    return loadBakedGeometry(*scene, bakedGeometryFile(file));
}

// `h` is the half-size: the centre is raised by h.y, so the box spans y = 0 to 2 * h.y.
Model plainBoxModel(glm::vec3 h, glm::vec4 colour, const std::string& name) {
    Model m;
    m.file = name;
    m.materials.push_back({name, colour, 0.0f, 0.8f});
    ModelMesh mesh;
    mesh.name = name;
    ModelPrimitive p;
    p.material = 0;
    // six faces, four corners each, wound counter-clockwise from outside
    const glm::vec3 c(0.0f, h.y, 0.0f);
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            glm::vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = 1.0f;
            v[(axis + 2) % 3] = 1.0f;
            // The cross product of u and v points along the positive axis; swapping them for the
            // negative face turns it, and the winding, outward again.
            if (sign < 0.0f) std::swap(u, v);
            const auto base = static_cast<std::uint32_t>(p.vertices.size());
            for (auto [a, b] : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f}, std::pair{-1.0f, 1.0f}}) {
                ModelVertex vert;
                // For h = (1, 2, 3), the first corner of the +x face is (0, 2, 0) + (1, -1, -1) *
                // (1, 2, 3) = (1, 0, -3).
                vert.position = c + (n + u * a + v * b) * h;
                vert.normal = n;
                p.vertices.push_back(vert);
            }
            // Two triangles share the diagonal from corner 0 to corner 2; the second face, with
            // base 4, gets 4, 5, 6 and 4, 6, 7.
            for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) p.indices.push_back(base + k);
        }
    mesh.primitives.push_back(std::move(p));
    m.meshes.push_back(std::move(mesh));
    ModelNode node;
    node.name = name;
    node.mesh = 0;
    m.nodes.push_back(node);
    m.roots.push_back(0);
    return m;
}

} // namespace engine
