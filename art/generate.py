# Iron Idle's 3D art: the two lifters, one model per item and the gym, each
# written as a glTF 2.0 binary (.glb). Run inside Blender, headless:
#
#   blender -b --factory-startup --python art/generate.py -- OUT_DIR [--render DIR]
#
# (scripts/make-art does exactly that.) With --render it also writes a
# Cycles picture of every model into DIR, to look at a change before
# committing it.
#
# Conventions of the files (the game's loader relies on them):
#   * metres, +Y up; a character stands on y = 0 and faces +Z (glTF's
#     forward); its "_L" bones are the figure's left side, on +X.
#   * male.glb / female.glb: one armature (Hips > Spine > Chest > Head and
#     the face's Brow_*, Lid_* and Mouth; Chest > Shoulder_* > UpperArm_* >
#     LowerArm_* > Hand_*; UpperLeg_* > LowerLeg_* > Foot_*), the skinned
#     meshes "Body" (the continuous skin, head to toes) and "Clothes" (shirt
#     and shorts over it), both with one morph target "muscle" (full weight =
#     muscle 100), and "Details" (hair, eyes, brows, mouth, shoes) rigidly on
#     the head, face and foot bones. Clips: "Boy_idle" (2 s, loops) and
#     "Boy_nangta_1".."3" (the left arm lifts) / "Boy_nangta_L_1".."3" (the
#     right arm), 0.6, 0.7 and 0.8 s, rest pose at both ends: whole-body
#     lifts (the spine, chest, shoulders, head and face move with the arm).
#   * items/<model>.glb: the item with the grip at the origin and the grip's
#     axis (a handle, a bar) along X.
#   * gym.glb: the room and its props around the lifter's spot at the origin.

import math
import os
import random
import sys

import bmesh
import bpy
from mathutils import Matrix, Quaternion, Vector

FPS = 30

# ---------------------------------------------------------------- helpers


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    scene.frame_end = 60


def material(name, rgb, metallic=0.0, roughness=0.6):
    m = bpy.data.materials.get(name)
    if m is not None:
        return m
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (rgb[0], rgb[1], rgb[2], 1.0)
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    m.diffuse_color = (rgb[0], rgb[1], rgb[2], 1.0)
    return m


def srgb(hexcode):
    """A palette colour given as sRGB hex, in the linear values glTF stores."""
    out = []
    for i in (0, 2, 4):
        c = int(hexcode[i:i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return tuple(out)


def select_only(objs):
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objs[0]


def apply_all(obj):
    select_only([obj])
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    for mod in list(obj.modifiers):
        bpy.ops.object.modifier_apply(modifier=mod.name)


def smooth(obj):
    for p in obj.data.polygons:
        p.use_smooth = True


def set_material(obj, mat):
    obj.data.materials.clear()
    obj.data.materials.append(mat)


def join(objs, name):
    select_only(objs)
    bpy.ops.object.join()
    obj = bpy.context.view_layer.objects.active
    obj.name = name
    obj.data.name = name
    return obj


def prim(kind, mat, location=(0, 0, 0), scale=(1, 1, 1), rotation=(0, 0, 0), **kw):
    ops = {
        "cube": bpy.ops.mesh.primitive_cube_add,
        "sphere": bpy.ops.mesh.primitive_uv_sphere_add,
        "ico": bpy.ops.mesh.primitive_ico_sphere_add,
        "cyl": bpy.ops.mesh.primitive_cylinder_add,
        "torus": bpy.ops.mesh.primitive_torus_add,
        "cone": bpy.ops.mesh.primitive_cone_add,
    }
    ops[kind](location=location, rotation=rotation, **kw)
    obj = bpy.context.view_layer.objects.active
    obj.scale = scale
    apply_all(obj)
    set_material(obj, mat)
    return obj


def rounded_box(mat, location, size, bevel=0.02, segments=2):
    obj = prim("cube", mat, location=location, scale=(size[0] / 2, size[1] / 2, size[2] / 2))
    mod = obj.modifiers.new("bevel", "BEVEL")
    mod.width = bevel
    mod.segments = segments
    apply_all(obj)
    return obj


def export_glb(path, objs, animations=False):
    select_only(objs)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format="GLB",
        use_selection=True,
        export_yup=True,
        export_apply=False,
        export_texcoords=False,
        export_normals=True,
        export_colors=False,
        export_materials="EXPORT",
        export_skins=True,
        export_morph=True,
        export_morph_normal=True,
        export_animations=animations,
        export_nla_strips=True,
        export_def_bones=False,
        export_force_sampling=False,
        export_frame_range=False,
        export_extras=False,
        export_cameras=False,
        export_lights=False,
    )


# ---------------------------------------------------------------- characters

SKIN = {"male": "e0a47e", "female": "f1c19d"}
HAIR = {"male": "3b2a20", "female": "6b3a1f"}
SHIRT = {"male": "2f7fd6", "female": "e4566f"}
SHORTS = {"male": "2b2f3a", "female": "3a2f4a"}
SHOES = "f2f2f2"
SOLE = "3d3d45"
EYE = "1d1b22"
MOUTH = "9c3b3b"


class Build:
    """The proportions of one lifter, in metres (Blender: Z up). It is built
    facing +Y, so its left side is on -X (index 1 of the paired joints, side
    name "L"), and turned to face -Y (glTF's +Z) just before it is written."""

    def __init__(self, kind):
        self.kind = kind
        male = kind == "male"
        self.h = 1.8 if male else 1.7
        k = self.h / 1.8
        self.k = k
        self.shoulder = (0.22 if male else 0.185) * k
        self.hip = (0.095 if male else 0.105) * k
        z = lambda v: v * k
        self.pelvis = Vector((0, 0, z(0.90)))
        self.chest = Vector((0, 0, z(1.25)))
        self.neck = Vector((0, 0, z(1.42)))
        self.head = Vector((0, 0.005, z(1.60)))
        self.head_r = 0.145 * k
        sx = self.shoulder
        self.sho = [Vector((s * sx, 0, z(1.35))) for s in (1, -1)]
        self.elb = [Vector((s * (sx + 0.09 * k), 0, z(1.10))) for s in (1, -1)]
        self.wri = [Vector((s * (sx + 0.15 * k), 0.0, z(0.87))) for s in (1, -1)]
        self.hnd = [Vector((s * (sx + 0.17 * k), 0.0, z(0.79))) for s in (1, -1)]
        self.hipj = [Vector((s * self.hip, 0, z(0.86))) for s in (1, -1)]
        self.knee = [Vector((s * (self.hip + 0.01), 0.01, z(0.48))) for s in (1, -1)]
        self.ankle = [Vector((s * (self.hip + 0.015), 0, z(0.09))) for s in (1, -1)]
        self.waist = Vector((0, 0, z(1.12)))  # where the chest bone starts
        self.clav = [Vector((s * 0.035 * k, 0, z(1.38))) for s in (1, -1)]


# The paired joints' index 0 is on +X, which is the figure's right while it is
# built facing +Y; SIDES[i] names the side of index i.
SIDES = ("R", "L")


def metaball_body(b, mat):
    """The skin as one closed surface: blobs for head, torso and limbs that
    melt into each other, converted to a mesh (no seams at any joint)."""
    mb = bpy.data.metaballs.new("BodyBalls")
    mb.resolution = 0.028 * b.k
    mb.render_resolution = mb.resolution
    mb.threshold = 0.6
    obj = bpy.data.objects.new("BodyBalls", mb)
    bpy.context.collection.objects.link(obj)
    male = b.kind == "male"

    def ball(co, r, kind="BALL", size=(1, 1, 1), rot=None, stiff=2.0):
        e = mb.elements.new(type=kind)
        e.co = co
        e.radius = r
        e.stiffness = stiff
        if kind in ("ELLIPSOID", "CAPSULE"):
            e.size_x, e.size_y, e.size_z = size
        if rot is not None:
            e.rotation = rot

    def capsule(a, c, r, stiff=2.0):
        d = c - a
        length = d.length
        rot = Vector((1, 0, 0)).rotation_difference(d.normalized())
        ball((a + c) / 2, r, "CAPSULE", (length / 2, 1, 1), rot, stiff)

    k = b.k
    # head and neck
    ball(b.head, b.head_r * 1.55, "ELLIPSOID", (0.92, 0.98, 1.08), stiff=2.4)
    capsule(b.neck + Vector((0, 0, -0.03 * k)), b.neck + Vector((0, 0, 0.08 * k)), 0.09 * k)
    # torso: chest, belly, pelvis
    chest_w = (0.19 if male else 0.16) * k
    ball(b.chest + Vector((0, 0, 0.02 * k)), 0.26 * k, "ELLIPSOID",
         (chest_w / 0.17, 0.62, 0.78), stiff=2.2)
    ball((b.chest + b.pelvis) / 2, 0.22 * k, "ELLIPSOID", ((0.14 if male else 0.125) * k / 0.15, 0.6, 0.9))
    ball(b.pelvis + Vector((0, 0, 0.0)), 0.24 * k, "ELLIPSOID",
         ((0.16 if male else 0.175) * k / 0.17, 0.62, 0.6))
    if not male:
        # the bust: one soft, wide shape across the chest, not two balls
        ball(b.chest + Vector((0, 0.075 * k, -0.035 * k)), 0.12 * k, "ELLIPSOID", (1.25, 0.5, 0.55), stiff=1.6)
    # arms: the shoulder's cap is a slope from the neck to the arm,
    # flattened front to back, not a ball
    for i, s in enumerate((1, -1)):
        sh = b.sho[i] + Vector((-s * 0.02 * k, 0, -0.005 * k))
        tilt = Quaternion(Vector((0, 1, 0)), s * math.radians(18))  # the outer end lower
        ball(sh, 0.105 * k, "ELLIPSOID", (1.3, 0.72, 0.68), tilt, stiff=2.0)
    for i in range(2):
        capsule(b.sho[i], b.elb[i], 0.088 * k)
        capsule(b.elb[i], b.wri[i], 0.078 * k)
        ball(b.hnd[i] + Vector((0, 0, 0.01 * k)), 0.075 * k, "ELLIPSOID", (0.55, 0.9, 1.2), stiff=2.2)
    # legs
    for i in range(2):
        capsule(b.hipj[i], b.knee[i], 0.125 * k)
        capsule(b.knee[i], b.ankle[i], 0.098 * k)
        ball(b.ankle[i] + Vector((0, 0.05 * k, -0.05 * k)), 0.075 * k, "ELLIPSOID", (0.8, 1.6, 0.6))

    bpy.context.view_layer.update()
    select_only([obj])
    bpy.ops.object.convert(target="MESH")
    body = bpy.context.view_layer.objects.active
    body.name = "Body"
    body.data.name = "Body"
    # A lighter, even surface: merge the metaball grid's slivers and cut
    # the triangle count down for a phone.
    bm = bmesh.new()
    bm.from_mesh(body.data)
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=0.002)
    bm.to_mesh(body.data)
    bm.free()
    dec = body.modifiers.new("decimate", "DECIMATE")
    dec.ratio = 0.45
    apply_all(body)
    # decimation can leave a pinhole; close it, so the skin stays one
    # closed surface
    bm = bmesh.new()
    bm.from_mesh(body.data)
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=0.0005)
    for _ in range(4):
        # a fin (an edge of three faces) loses its smallest faces
        extra = set()
        for e in bm.edges:
            if len(e.link_faces) > 2:
                faces = sorted(e.link_faces, key=lambda f: f.calc_area())
                extra.update(faces[:len(faces) - 2])
        if not extra:
            break
        bmesh.ops.delete(bm, geom=list(extra), context="FACES_ONLY")
        bmesh.ops.holes_fill(bm, edges=bm.edges, sides=8)
    bmesh.ops.holes_fill(bm, edges=bm.edges, sides=8)
    bmesh.ops.triangulate(bm, faces=[f for f in bm.faces if len(f.verts) > 4])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    bm.to_mesh(body.data)
    bm.free()
    set_material(body, mat)
    smooth(body)
    return body


def make_armature(b):
    arm_data = bpy.data.armatures.new("Rig")
    rig = bpy.data.objects.new("Rig", arm_data)
    bpy.context.collection.objects.link(rig)
    select_only([rig])
    bpy.ops.object.mode_set(mode="EDIT")
    eb = arm_data.edit_bones

    def bone(name, head, tail, parent=None, connect=False):
        e = eb.new(name)
        e.head = head
        e.tail = tail
        e.roll = 0.0
        if parent:
            e.parent = eb[parent]
            e.use_connect = connect
        return e

    k = b.k
    bone("Hips", b.pelvis + Vector((0, 0, -0.05 * k)), b.pelvis + Vector((0, 0, 0.1 * k)))
    bone("Spine", b.pelvis + Vector((0, 0, 0.1 * k)), b.waist, "Hips", True)
    bone("Chest", b.waist, b.neck, "Spine", True)
    bone("Head", b.neck, b.head + Vector((0, 0, b.head_r * 1.3)), "Chest", True)
    for i, s in enumerate(SIDES):
        bone("Shoulder_" + s, b.clav[i], b.sho[i], "Chest")
        bone("UpperArm_" + s, b.sho[i], b.elb[i], "Shoulder_" + s, True)
        bone("LowerArm_" + s, b.elb[i], b.wri[i], "UpperArm_" + s, True)
        bone("Hand_" + s, b.wri[i], b.hnd[i] + (b.hnd[i] - b.wri[i]) * 0.6, "LowerArm_" + s, True)
        bone("UpperLeg_" + s, b.hipj[i], b.knee[i], "Hips")
        bone("LowerLeg_" + s, b.knee[i], b.ankle[i], "UpperLeg_" + s, True)
        bone("Foot_" + s, b.ankle[i], b.ankle[i] + Vector((0, 0.14 * k, -0.06 * k)), "LowerLeg_" + s, True)
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig


def bind(mesh_obj, rig, auto=True):
    if auto:
        select_only([mesh_obj, rig])
        bpy.context.view_layer.objects.active = rig
        bpy.ops.object.parent_set(type="ARMATURE_AUTO")
    else:
        mesh_obj.parent = rig
        mod = mesh_obj.modifiers.new("Rig", "ARMATURE")
        mod.object = rig


def muscle_field(b):
    """The muscle shape: how far (metres at full weight) each muscle pushes
    the skin out along its normal. A muscle is a bulge on one side of a limb
    or of the trunk (the biceps in front of the upper arm, the triceps
    behind, the deltoid over the shoulder's outside, the calf behind the
    shin), so growth changes the shape of each part, not only its size; a
    bulge fades where the surface turns away from its side, so an arm
    never webs into the trunk beside it. The female body builds the same
    muscles, less: athletic, not inflated."""
    k = b.k
    male = b.kind == "male"
    arm_amp = 1.0 if male else 0.65
    leg_amp = 1.0 if male else 0.7
    limb = []   # (a, c, t0, t1, limb radius, direction, sharpness, amount)
    blobs = []  # (centre, sigmas (x, y, z), direction, sharpness, amount)
    front, back, up = Vector((0, 1, 0)), Vector((0, -1, 0)), Vector((0, 0, 1))
    for i, s in enumerate((1, -1)):
        out = Vector((s, 0, 0))
        sho, elb, wri = b.sho[i], b.elb[i], b.wri[i]
        # deltoid: a cap over the outside and top of the shoulder
        limb.append((sho, elb, -0.1, 0.45, 0.07 * k, (out + up * 0.4).normalized(), 1.0, 0.07 * k * arm_amp))
        limb.append((sho, elb, -0.05, 0.3, 0.07 * k, (front + out * 0.5).normalized(), 1.5, 0.016 * k * arm_amp))
        # biceps in front, triceps behind and to the outside
        limb.append((sho, elb, 0.35, 0.72, 0.065 * k, front, 1.4, 0.042 * k * arm_amp))
        limb.append((sho, elb, 0.2, 0.7, 0.065 * k, (back + out * 0.8).normalized(), 1.2, 0.044 * k * arm_amp))
        # forearm: thick below the elbow, on the outside and front
        limb.append((elb, wri, 0.05, 0.4, 0.06 * k, (out + front * 0.5).normalized(), 1.0, 0.024 * k * arm_amp))
        limb.append((elb, wri, 0.0, 0.45, 0.06 * k, front, 0.0, 0.008 * k * arm_amp))
        # thighs: the quadriceps in front and the outer sweep, hamstrings behind
        hip, knee, ankle = b.hipj[i], b.knee[i], b.ankle[i]
        limb.append((hip, knee, 0.2, 0.78, 0.1 * k, (front + out * 0.3).normalized(), 1.0, 0.036 * k * leg_amp))
        limb.append((hip, knee, 0.25, 0.7, 0.1 * k, back, 1.5, 0.016 * k * leg_amp))
        # calves: behind the top of the shin
        limb.append((knee, ankle, 0.12, 0.42, 0.08 * k, (back + out * 0.4).normalized(), 1.2, 0.04 * k * leg_amp))
        # chest: a pectoral over each side of the front of the chest
        pec = (0.038 if male else 0.012) * k
        blobs.append((b.chest + Vector((s * 0.085 * k, 0.1 * k, 0.03 * k)), (0.065 * k, 0.06 * k, 0.055 * k),
                      front, 1.0, pec))
        # lats: the back widens under the arms, into a V
        blobs.append((b.chest + Vector((s * 0.13 * k, -0.04 * k, -0.07 * k)), (0.04 * k, 0.07 * k, 0.1 * k),
                      out, 1.0, 0.042 * k * arm_amp))
        # trapezius: from the neck to the shoulders
        blobs.append((b.neck + Vector((s * 0.075 * k, -0.02 * k, -0.02 * k)), (0.05 * k, 0.05 * k, 0.035 * k),
                      (up + back * 0.3).normalized(), 1.0, 0.026 * k * arm_amp))
        # glutes
        blobs.append((b.pelvis + Vector((s * 0.08 * k, -0.1 * k, -0.04 * k)), (0.07 * k, 0.06 * k, 0.07 * k),
                      back, 1.0, 0.014 * k * leg_amp))
    abs_amp = (0.014 if male else 0.009) * k
    belly = (b.chest + b.pelvis) / 2 + Vector((0, 0.11 * k, 0.02 * k))

    def limb_weight(co, a, c, t0, t1, radius):
        d = c - a
        t = (co - a).dot(d) / d.length_squared
        length = d.length
        gap = max(t0 - t, 0.0, t - t1) * length  # beyond the muscle's ends
        mid = (t0 + t1) / 2
        rel = abs(t - mid) / max((t1 - t0) / 2, 1e-6)
        along = math.exp(-(gap / (0.03 * k)) ** 2) * (1.0 - 0.35 * min(rel, 1.0) ** 2)
        axis = a.lerp(c, max(0.0, min(1.0, t)))
        r = co - axis
        radial = r - d * (r.dot(d) / d.length_squared)
        beyond = max(0.0, radial.length - radius)
        return along * math.exp(-(beyond / (0.03 * k)) ** 2), radial

    def amount(co, n):
        total = 0.0
        for a, c, t0, t1, radius, direction, sharp, amp in limb:
            w, radial = limb_weight(co, a, c, t0, t1, radius)
            if w < 1e-4:
                continue
            facing = max(0.0, n.dot(direction)) if sharp > 0 else 1.0
            total += amp * w * facing ** sharp
        for centre, sig, direction, sharp, amp in blobs:
            q = co - centre
            g = math.exp(-0.5 * ((q.x / sig[0]) ** 2 + (q.y / sig[1]) ** 2 + (q.z / sig[2]) ** 2))
            total += amp * g * max(0.0, n.dot(direction)) ** sharp
        # abdominals: a few rows of blocks either side of the middle line
        q = co - belly
        g = math.exp(-0.5 * ((q.x / (0.075 * k)) ** 2 + (q.z / (0.11 * k)) ** 2))
        rows = 0.55 + 0.45 * math.cos(2 * math.pi * q.z / (0.075 * k))
        line = 1.0 - 0.7 * math.exp(-0.5 * (q.x / (0.012 * k)) ** 2)
        total += abs_amp * g * rows * line * max(0.0, n.dot(front)) ** 2
        return min(total, 0.095 * k)

    return amount


def add_muscle_key(obj, amount, push=0.0):
    """Basis and "muscle" shape keys; `push` moves both out along the normal
    (the clothes sit a little over the skin)."""
    mesh = obj.data
    mesh.calc_normals() if hasattr(mesh, "calc_normals") else None
    base = [v.co.copy() for v in mesh.vertices]
    normals = [v.normal.copy() for v in mesh.vertices]
    for v, co, n in zip(mesh.vertices, base, normals):
        v.co = co + n * push
    obj.shape_key_add(name="Basis", from_mix=False)
    key = obj.shape_key_add(name="muscle", from_mix=False)
    for i, (co, n) in enumerate(zip(base, normals)):
        key.data[i].co = co + n * (push * 1.15 + amount(co, n))
    obj.data.shape_keys.use_relative = True
    obj.data.shape_keys.key_blocks["muscle"].slider_max = 1.0


def clothes_from(body, b, shirt_mat, shorts_mat):
    """Shirt and shorts: the faces of the skin they cover, lifted off it."""
    clothes = body.copy()
    clothes.data = body.data.copy()
    clothes.name = clothes.data.name = "Clothes"
    bpy.context.collection.objects.link(clothes)
    k = b.k
    waist = b.pelvis.z + 0.07 * k
    mesh = clothes.data
    bm = bmesh.new()
    bm.from_mesh(mesh)
    shirt_top = b.neck.z - 0.05 * k

    segments = [("spine", b.pelvis, b.neck)]
    for i in range(2):
        segments += [("upper_arm", b.sho[i], b.elb[i]), ("arm", b.elb[i], b.hnd[i]),
                     ("thigh", b.hipj[i], b.knee[i]), ("leg", b.knee[i], b.ankle[i])]
    segments.append(("head", b.neck, b.head))

    hem = b.hipj[0].z - 0.2 * k

    def region(co):
        # the clothes follow the nearest bone: the shirt covers the trunk
        # above the waist and the top of the upper arms, the shorts the hips
        # and the top of the thighs
        best = None
        for name, a, c in segments:
            d = c - a
            t = max(0.0, min(1.0, (co - a).dot(d) / d.length_squared))
            dist = (co - a.lerp(c, t)).length
            if best is None or dist < best[0]:
                best = (dist, name, t)
        _, name, t = best
        if name == "spine":
            if co.z > shirt_top:
                return None
            return "shirt" if co.z >= waist else "shorts"
        if name == "upper_arm" and t < 0.42:
            return "shirt"
        if name == "thigh" and co.z > hem:
            return "shorts"
        return None

    # Cut the surface along the hems first (neckline, waist, sleeves, the
    # shorts' legs), so that the clothes end on clean lines; then keep the
    # faces whose centre lies under the clothes.
    planes = [(Vector((0, 0, shirt_top)), Vector((0, 0, 1))), (Vector((0, 0, waist)), Vector((0, 0, 1))),
              (Vector((0, 0, hem)), Vector((0, 0, 1)))]
    for i in range(2):
        planes.append((b.sho[i].lerp(b.elb[i], 0.42), (b.elb[i] - b.sho[i]).normalized()))
    for co, no in planes:
        bmesh.ops.bisect_plane(bm, geom=bm.verts[:] + bm.edges[:] + bm.faces[:], plane_co=co, plane_no=no)
    kill = []
    for f in bm.faces:
        kind = region(f.calc_center_median())
        if kind is None:
            kill.append(f)
        else:
            f.material_index = 0 if kind == "shirt" else 1
    bmesh.ops.delete(bm, geom=kill, context="FACES")
    # the two materials go on before the faces' indices into them (clearing
    # a mesh's materials resets those indices)
    mesh.materials.clear()
    mesh.materials.append(shirt_mat)
    mesh.materials.append(shorts_mat)
    bm.to_mesh(mesh)
    bm.free()
    smooth(clothes)
    return clothes


def surface_point(body, origin, direction):
    hit, loc, normal, _ = body.ray_cast(origin, direction)
    if not hit:
        raise RuntimeError("no surface in front of %s" % (origin,))
    return loc, normal


def add_bones(rig, bones):
    """Adds bones (name, head, tail, parent) to the rig after the skin is
    bound, so they carry only the parts weighted to them."""
    select_only([rig])
    bpy.ops.object.mode_set(mode="EDIT")
    eb = rig.data.edit_bones
    for name, head, tail, parent in bones:
        e = eb.new(name)
        e.head, e.tail, e.roll = head, tail, 0.0
        e.parent = eb[parent]
    bpy.ops.object.mode_set(mode="OBJECT")


def details(b, body, rig, mats):
    """Hair, face and shoes: rigid parts, each weighted fully to one bone.
    The face moves on bones of its own: each brow turns about a point behind
    it (up and down, and tilted for a frown), each upper lid slides down over
    its eye along the face, and the mouth turns about its middle (a smile
    turned over is a grimace)."""
    k = b.k
    parts = []  # (object, bone)
    hc = b.head
    r = b.head_r
    front, _ = surface_point(body, hc + Vector((0, 1.0, 0)), Vector((0, -1, 0)))
    face_y = front.y
    face_bones = []
    b.lid_close = {}
    # eyes, lids and brows on the front of the head
    for i, s in enumerate((1, -1)):
        side = SIDES[i]
        eye_c = Vector((s * 0.045 * k, face_y, hc.z + 0.01 * k))
        p, n = surface_point(body, eye_c + Vector((0, 0.5, 0)), Vector((0, -1, 0)))
        eye = p - n * 0.004
        parts.append((prim("sphere", mats["eye"], location=eye, scale=(0.016 * k, 0.01 * k, 0.022 * k),
                           segments=12, ring_count=8), "Head"))
        parts.append((prim("sphere", mats["shine"], location=p + n * 0.004 + Vector((s * 0.004, 0, 0.007)) * k,
                           scale=(0.005 * k, 0.004 * k, 0.005 * k), segments=8, ring_count=6), "Head"))
        # the upper lid: skin over the top of the eye, on a sphere about the
        # head's middle just in front of the eye, so sliding it down keeps it
        # in front of the eye
        reach = (eye + Vector((0, 0.0105 * k, 0)) - hc).length + 0.002 * k
        to_eye = (eye - hc).normalized()
        lift = math.atan2(0.025 * k, reach)  # from over the eye's middle to its rest
        lid_dir = Quaternion(Vector((1, 0, 0)), lift) @ to_eye
        elevation = math.atan2(lid_dir.z, lid_dir.y)
        parts.append((prim("sphere", mats["skin"], location=hc + lid_dir * reach,
                           scale=(0.021 * k, 0.0025 * k, 0.012 * k), rotation=(elevation, 0, 0),
                           segments=14, ring_count=8), "Lid_" + side))
        b.lid_close[side] = math.degrees(lift)
        face_bones.append(("Lid_" + side, hc, hc + lid_dir * 0.1, "Head"))
        bp, bn = surface_point(body, Vector((s * 0.048 * k, 1.0, hc.z + 0.0475 * k)), Vector((0, -1, 0)))
        brow = bp + bn * 0.006
        parts.append((rounded_box(mats["hair"], brow, (0.042 * k, 0.012 * k, 0.011 * k), 0.004, 1), "Brow_" + side))
        face_bones.append(("Brow_" + side, brow - Vector((0, 0.1 * k, 0)), brow, "Head"))
    mp, mn = surface_point(body, Vector((0, 1.0, hc.z - 0.055 * k)), Vector((0, -1, 0)))
    mouth = prim("torus", mats["mouth"], location=mp - mn * 0.002, rotation=(math.radians(90), 0, 0),
                 major_radius=0.022 * k, minor_radius=0.006 * k, major_segments=16, minor_segments=6)
    # keep the lower half of the ring: a smile
    bm = bmesh.new()
    bm.from_mesh(mouth.data)
    bmesh.ops.delete(bm, geom=[v for v in bm.verts if v.co.z > mp.z + 0.004 * k], context="VERTS")
    bm.to_mesh(mouth.data)
    bm.free()
    parts.append((mouth, "Mouth"))
    face_bones.append(("Mouth", mp, mp + Vector((0, 0.05 * k, 0)), "Head"))
    add_bones(rig, face_bones)
    # hair: a cap over the skull, cut above the face; a ponytail for her
    top, _ = surface_point(body, hc + Vector((0, 0, 1.0)), Vector((0, 0, -1)))
    cap = prim("sphere", mats["hair"], location=hc + Vector((0, -0.012 * k, 0.02 * k)),
               scale=(r * 1.0, r * 1.02, (top.z - hc.z) * 0.97), segments=24, ring_count=14)
    bm = bmesh.new()
    bm.from_mesh(cap.data)
    cut = []
    for v in bm.verts:
        rel = v.co - hc
        forehead = rel.y > 0.02 * k and rel.z < 0.045 * k
        neckline = rel.z < (-0.06 if b.kind == "female" else -0.02) * k
        if forehead or neckline:
            cut.append(v)
    bmesh.ops.delete(bm, geom=cut, context="VERTS")
    bm.to_mesh(cap.data)
    bm.free()
    solid = cap.modifiers.new("thick", "SOLIDIFY")
    solid.thickness = 0.012 * k
    apply_all(cap)
    smooth(cap)
    parts.append((cap, "Head"))
    if b.kind == "female":
        tail = prim("sphere", mats["hair"], location=hc + Vector((0, -r * 1.05, -0.02 * k)),
                    scale=(0.05 * k, 0.05 * k, 0.11 * k), rotation=(math.radians(-20), 0, 0), segments=16, ring_count=10)
        smooth(tail)
        parts.append((tail, "Head"))
        band = prim("torus", mats["band"], location=hc + Vector((0, -r * 0.98, 0.06 * k)),
                    rotation=(math.radians(70), 0, 0), major_radius=0.035 * k, minor_radius=0.01 * k,
                    major_segments=12, minor_segments=6)
        parts.append((band, "Head"))
    else:
        fringe = prim("sphere", mats["hair"], location=hc + Vector((0.02 * k, r * 0.55, 0.085 * k)),
                      scale=(0.09 * k, 0.05 * k, 0.035 * k), rotation=(math.radians(-25), 0, math.radians(-10)),
                      segments=16, ring_count=8)
        smooth(fringe)
        parts.append((fringe, "Head"))
    # shoes over the feet
    for i, s in enumerate(SIDES):
        a = b.ankle[i]
        shoe = rounded_box(mats["shoe"], a + Vector((0, 0.045 * k, -0.055 * k)), (0.11 * k, 0.24 * k, 0.085 * k),
                           0.03 * k, 3)
        sole = rounded_box(mats["sole"], Vector((a.x, a.y + 0.045 * k, 0.012)), (0.118 * k, 0.25 * k, 0.024),
                           0.008, 1)
        for p in (shoe, sole):
            smooth(p)
            parts.append((p, "Foot_" + s))
    # weight each part to its bone, then join them
    objs = []
    for obj, bone in parts:
        vg = obj.vertex_groups.new(name=bone)
        vg.add(list(range(len(obj.data.vertices))), 1.0, "REPLACE")
        objs.append(obj)
    det = join(objs, "Details")
    bind(det, rig, auto=False)
    return det


X_AXIS, Y_AXIS, Z_AXIS = (1, 0, 0), (0, 1, 0), (0, 0, 1)


def turn(rotations):
    """A rotation in the rig's space from (degrees, axis) turns, the last one
    applied first; a single (degrees, axis) is one turn, None none."""
    q = Quaternion()
    if rotations is None:
        return q
    if isinstance(rotations[0], (int, float)):
        rotations = [rotations]
    for degrees, axis in rotations:
        q = q @ Quaternion(Vector(axis), math.radians(degrees))
    return q


def key_phases(rig, length, phases, bones):
    """Keys `bones` on every frame from 0 to `length`: `phases` are (fraction
    of the clip, pose) in time order, a pose mapping a bone to its turn in the
    rig's space (bones it leaves out are at rest); between two phases the
    turn eases in and out (smoothstep)."""
    for frame in range(length + 1):
        u = frame / length
        j = max(i for i, (f, _) in enumerate(phases) if f <= u + 1e-9)
        j = min(j, len(phases) - 2)
        (fa, pa), (fb, pb) = phases[j], phases[j + 1]
        t = max(0.0, min(1.0, (u - fa) / (fb - fa)))
        e = t * t * (3.0 - 2.0 * t)
        for bone in rig.pose.bones:
            if bone.name not in bones:
                continue
            qa, qb = turn(pa.get(bone.name)), turn(pb.get(bone.name))
            if qa.dot(qb) < 0.0:
                qb.negate()
            world = qa.slerp(qb, e)
            rest = bone.bone.matrix_local.to_quaternion()
            bone.rotation_mode = "QUATERNION"
            bone.rotation_quaternion = rest.inverted() @ world @ rest
            bone.keyframe_insert("rotation_quaternion", frame=frame)


def face(b, mood):
    """The face's bones for `mood`: "strain" (brows drawn down and in, the
    eyes squeezed, the mouth turned over into a grimace) or "pleased" (brows
    up, the eyes narrowed in a smile, the mouth smiling)."""
    pose = {}
    for i, s in enumerate((1, -1)):
        side = SIDES[i]
        if mood == "strain":
            pose["Brow_" + side] = [(-s * 20, Y_AXIS), (-4, X_AXIS)]
            pose["Lid_" + side] = (-0.8 * b.lid_close[side], X_AXIS)
        else:
            pose["Brow_" + side] = [(s * 6, Y_AXIS), (5, X_AXIS)]
            pose["Lid_" + side] = (-0.6 * b.lid_close[side], X_AXIS)
    pose["Mouth"] = (175, Y_AXIS) if mood == "strain" else None
    return pose


def lift_phases(b, variant, side):
    """The key poses of lift `variant` (1 curl, 2 curl and press overhead,
    3 raise and flex) with the arm on `side`, as (fraction of the clip, pose):
    a wind-up, the drive, the top held with a strain, a follow-through past
    it, the way back with a pleased face, and a settle, from rest to rest.
    The whole body moves: the spine and chest lean against the weight, the
    working shoulder shrugs, the head tilts, the other arm balances."""
    i = SIDES.index(side)
    s = (1, -1)[i]  # the working arm's side of X while the rig faces +Y
    o = SIDES[1 - i]
    up, low, hand, sho = "UpperArm_" + side, "LowerArm_" + side, "Hand_" + side, "Shoulder_" + side
    oup, olow = "UpperArm_" + o, "LowerArm_" + o
    wind = {"Spine": (-4, X_AXIS), "Chest": (-3, X_AXIS), "Head": (-7, X_AXIS),
            up: (-8, X_AXIS), low: (12, X_AXIS), oup: (s * 4, Y_AXIS)}
    settle = {"Spine": (-1.5, X_AXIS), "Head": (-3, X_AXIS)}
    settle.update(face(b, "pleased"))
    if variant == 1:  # curl: the forearm comes up to the shoulder
        top = {up: (14, X_AXIS), low: (145, X_AXIS), hand: (28, X_AXIS), sho: (-s * 9, Y_AXIS),
               "Spine": [(-s * 4, Y_AXIS), (7, X_AXIS)], "Chest": [(s * 7, Z_AXIS), (3, X_AXIS)],
               "Head": [(-s * 6, Y_AXIS), (10, X_AXIS)], oup: (s * 10, Y_AXIS), olow: (22, X_AXIS)}
        top.update(face(b, "strain"))
        past = dict(top, **{up: (18, X_AXIS), low: (150, X_AXIS), hand: (34, X_AXIS)})
        back = {up: (5, X_AXIS), low: (40, X_AXIS), "Spine": (2, X_AXIS), oup: (s * 4, Y_AXIS)}
        back.update(face(b, "pleased"))
        return [(0.0, {}), (0.14, wind), (0.42, top), (0.56, past), (0.76, back), (0.9, settle), (1.0, {})]
    if variant == 2:  # curl to the shoulder, press overhead, bring it down
        clean = {up: [(-s * 25, Y_AXIS), (25, X_AXIS)], low: (150, X_AXIS), hand: (-30, X_AXIS),
                 "Spine": (3, X_AXIS), "Head": (3, X_AXIS), oup: (s * 6, Y_AXIS), olow: (15, X_AXIS)}
        press = {up: (-s * 165, Y_AXIS), low: (-s * 8, Y_AXIS), hand: (-10, X_AXIS), sho: (-s * 16, Y_AXIS),
                 "Spine": [(-s * 6, Y_AXIS), (8, X_AXIS)], "Chest": [(-s * 4, Y_AXIS), (4, X_AXIS)],
                 "Head": [(-s * 5, Y_AXIS), (15, X_AXIS)], oup: (s * 14, Y_AXIS), olow: (25, X_AXIS)}
        press.update(face(b, "strain"))
        past = dict(press, **{up: (-s * 172, Y_AXIS), low: (-s * 4, Y_AXIS)})
        down = dict(clean)
        down.update(face(b, "pleased"))
        return [(0.0, {}), (0.1, wind), (0.28, clean), (0.46, press), (0.57, past), (0.76, down), (0.9, settle),
                (1.0, {})]
    # raise and flex: the arm out to the side, the forearm up, the head
    # turned to look at the biceps
    flex = {up: [(-s * 95, Y_AXIS)], low: (-s * 115, Y_AXIS), hand: (-s * 20, Y_AXIS), sho: (-s * 12, Y_AXIS),
            "Spine": [(-s * 5, Y_AXIS), (5, X_AXIS)], "Chest": [(s * 8, Z_AXIS), (3, X_AXIS)],
            "Head": [(-s * 28, Z_AXIS), (6, X_AXIS)], oup: (s * 12, Y_AXIS), olow: (30, X_AXIS)}
    flex.update(face(b, "strain"))
    past = dict(flex, **{up: (-s * 100, Y_AXIS), low: (-s * 125, Y_AXIS)})
    proud = dict(past)
    proud.update(face(b, "pleased"))
    back = {up: (-s * 25, Y_AXIS), low: (-s * 30, Y_AXIS), "Head": (-s * 10, Z_AXIS)}
    back.update(face(b, "pleased"))
    return [(0.0, {}), (0.13, dict(wind, **{up: (s * 8, Y_AXIS)})), (0.42, flex), (0.56, past), (0.7, proud),
            (0.86, back), (1.0, {})]


LIFT_BONES = {"Spine", "Chest", "Head", "Mouth"} | {p + s for p in ("Shoulder_", "UpperArm_", "LowerArm_", "Hand_",
                                                                    "Brow_", "Lid_") for s in SIDES}


def make_clips(rig, b):
    rig.animation_data_create()

    def clip(name, length, phases, bones):
        action = bpy.data.actions.new(name)
        rig.animation_data.action = action
        key_phases(rig, length, phases, bones)
        # a key on every frame, linear between them (spherical between
        # rotations in the file)
        for fc in action.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR"
        track = rig.animation_data.nla_tracks.new()
        track.name = name
        strip = track.strips.new(name, 0, action)
        strip.name = name
        rig.animation_data.action = None
        return action

    # the idle breathes through the spine and chest, the arms sway a little
    # and the eyes blink once
    breathe = {"Spine": (2, X_AXIS), "Chest": (2, X_AXIS), "Head": (-2, X_AXIS),
               "UpperArm_L": (3, Y_AXIS), "UpperArm_R": (-3, Y_AXIS)}
    blink = dict(breathe, **{"Lid_" + s: (-b.lid_close[s], X_AXIS) for s in SIDES})
    idle_bones = {bone.name for bone in rig.pose.bones}
    clip("Boy_idle", 2 * FPS, [(0.0, {}), (0.5, breathe), (0.62, breathe), (0.66, blink), (0.7, breathe),
                               (1.0, {})], idle_bones)
    for stem, side in (("Boy_nangta_", "L"), ("Boy_nangta_L_", "R")):
        for variant in (1, 2, 3):
            length = int(round((0.5 + 0.1 * variant) * FPS))
            clip(stem + str(variant), length, lift_phases(b, variant, side), LIFT_BONES)


def turn_to_face_forward(rig, meshes):
    """Turns the built lifter (facing +Y) half round, to face -Y, which the
    file has as +Z: glTF's forward. The skins' vertices, their muscle shapes
    and the skeleton's rest turn together; the clips, kept relative to each
    bone's rest, turn with them."""
    half = Matrix.Rotation(math.pi, 4, "Z")
    for m in meshes:
        m.data.transform(half, shape_keys=True)
        m.data.update()
    select_only([rig])
    bpy.ops.object.mode_set(mode="EDIT")
    rig.data.transform(half)
    bpy.ops.object.mode_set(mode="OBJECT")


def character(kind, out_dir):
    reset_scene()
    b = Build(kind)
    mats = {
        "skin": material(kind + "_skin", srgb(SKIN[kind]), roughness=0.55),
        "shirt": material(kind + "_shirt", srgb(SHIRT[kind]), roughness=0.8),
        "shorts": material(kind + "_shorts", srgb(SHORTS[kind]), roughness=0.8),
        "hair": material(kind + "_hair", srgb(HAIR[kind]), roughness=0.7),
        "eye": material("eye", srgb(EYE), roughness=0.3),
        "shine": material("eye_shine", (1, 1, 1), roughness=0.2),
        "mouth": material("mouth", srgb(MOUTH), roughness=0.6),
        "shoe": material("shoe", srgb(SHOES), roughness=0.6),
        "sole": material("sole", srgb(SOLE), roughness=0.8),
        "band": material("hair_band", srgb("ffd23f"), roughness=0.6),
    }
    body = metaball_body(b, mats["skin"])
    rig = make_armature(b)
    bind(body, rig, auto=True)
    det = details(b, body, rig, mats)
    amount = muscle_field(b)
    clothes = clothes_from(body, b, mats["shirt"], mats["shorts"])
    add_muscle_key(body, amount)
    add_muscle_key(clothes, amount, push=0.009 * b.k)
    make_clips(rig, b)
    turn_to_face_forward(rig, [body, clothes, det])
    export_glb(os.path.join(out_dir, kind + ".glb"), [rig, body, clothes, det], animations=True)
    return rig, body, clothes, det


# ---------------------------------------------------------------- items


def dumbbell(plates, handle, length=0.22, plate_r=0.06, plate_w=0.035, hex_plates=False):
    bar = prim("cyl", handle, rotation=(0, math.radians(90), 0), radius=0.016, depth=length, vertices=16)
    objs = [bar]
    for s in (1, -1):
        x = s * (length / 2 - plate_w / 2)
        objs.append(prim("cyl", plates, location=(x, 0, 0), rotation=(0, math.radians(90), 0),
                         radius=plate_r, depth=plate_w, vertices=6 if hex_plates else 24))
        objs.append(prim("cyl", handle, location=(x - s * (plate_w / 2 + 0.006), 0, 0),
                         rotation=(0, math.radians(90), 0), radius=plate_r * 0.55, depth=0.012, vertices=16))
    return objs


def kettlebell(body_mat, handle_mat, scale=1.0):
    bell = prim("sphere", body_mat, location=(0, 0, -0.13 * scale), scale=(1, 1, 0.92),
                radius=0.1 * scale, segments=24, ring_count=14)
    smooth(bell)
    grip = prim("torus", handle_mat, location=(0, 0, -0.03 * scale), rotation=(math.radians(90), 0, 0),
                major_radius=0.065 * scale, minor_radius=0.014 * scale, major_segments=20, minor_segments=8)
    smooth(grip)
    base = prim("cyl", body_mat, location=(0, 0, -0.215 * scale), radius=0.05 * scale, depth=0.02 * scale, vertices=16)
    return [bell, grip, base]


def plate(mat, ring_mat, radius, width):
    disc = prim("cyl", mat, rotation=(0, math.radians(90), 0), radius=radius, depth=width, vertices=32)
    rim = prim("torus", ring_mat, rotation=(0, math.radians(90), 0), major_radius=radius * 0.97,
               minor_radius=width * 0.55, major_segments=32, minor_segments=6)
    hub = prim("cyl", ring_mat, rotation=(0, math.radians(90), 0), radius=radius * 0.22, depth=width * 1.3, vertices=16)
    hole = prim("cyl", material("hole", srgb("15151a")), rotation=(0, math.radians(90), 0), radius=radius * 0.08,
                depth=width * 1.35, vertices=12)
    return [disc, rim, hub, hole]


def barbell(bar_mat, plate_mats, length, plate_r, plate_w=0.05):
    objs = [prim("cyl", bar_mat, rotation=(0, math.radians(90), 0), radius=0.014, depth=length, vertices=12)]
    for s in (1, -1):
        x = s * (length / 2 - 0.12)
        for j, m in enumerate(plate_mats):
            r = plate_r * (1 - 0.22 * j)
            objs.append(prim("cyl", m, location=(x - s * j * plate_w * 1.05, 0, 0), rotation=(0, math.radians(90), 0),
                             radius=r, depth=plate_w, vertices=24))
        objs.append(prim("cyl", bar_mat, location=(x + s * (plate_w / 2 + 0.01), 0, 0),
                         rotation=(0, math.radians(90), 0), radius=0.024, depth=0.025, vertices=12))
    return objs


def item_models():
    pink = material("pink_rubber", srgb("ff6fa8"), roughness=0.5)
    steel = material("steel", srgb("c8ccd4"), metallic=1.0, roughness=0.28)
    dark_steel = material("dark_steel", srgb("5a5f68"), metallic=0.9, roughness=0.4)
    chrome = material("chrome", srgb("e6e8ec"), metallic=1.0, roughness=0.15)
    iron = material("cast_iron", srgb("2b2c30"), metallic=0.6, roughness=0.55)
    gold = material("gold", srgb("ffc43d"), metallic=1.0, roughness=0.22)
    red = material("red_bumper", srgb("d8333b"), roughness=0.6)
    blue = material("blue_bumper", srgb("2f6fd6"), roughness=0.6)
    green = material("green_bumper", srgb("2fa35a"), roughness=0.6)
    yellow = material("yellow_bumper", srgb("f2c230"), roughness=0.6)
    leather = material("leather", srgb("8a4b2a"), roughness=0.75)
    canvas = material("canvas", srgb("9a8a5a"), roughness=0.95)
    rubber = material("tyre_rubber", srgb("1e1f22"), roughness=0.9)
    stone = material("stone", srgb("8d8a84"), roughness=0.95)
    bark = material("bark", srgb("6b4a2e"), roughness=0.95)
    wood = material("wood_end", srgb("d9b27c"), roughness=0.8)
    orange = material("girder_paint", srgb("e8692c"), metallic=0.3, roughness=0.5)
    stripe = material("ball_stripe", srgb("f2c230"), roughness=0.7)

    def medicine_ball():
        ball = prim("sphere", leather, radius=0.14, segments=28, ring_count=16)
        smooth(ball)
        band = prim("torus", stripe, rotation=(0, math.radians(90), 0), major_radius=0.14, minor_radius=0.012,
                    major_segments=32, minor_segments=6)
        return [ball, band]

    def sandbag():
        bag = prim("cyl", canvas, rotation=(0, math.radians(90), 0), radius=0.13, depth=0.55, vertices=20)
        mod = bag.modifiers.new("bevel", "BEVEL")
        mod.width = 0.06
        mod.segments = 3
        apply_all(bag)
        smooth(bag)
        straps = [prim("torus", leather, location=(s * 0.12, 0, 0), rotation=(0, math.radians(90), 0),
                       major_radius=0.132, minor_radius=0.012, major_segments=24, minor_segments=6) for s in (1, -1)]
        grip = prim("cyl", leather, location=(0, 0, 0.0), rotation=(0, math.radians(90), 0), radius=0.02, depth=0.3,
                    vertices=10)
        return [bag, grip] + straps

    def tyre():
        t = prim("torus", rubber, location=(0, 0, -0.45), rotation=(math.radians(90), 0, 0), major_radius=0.42,
                 minor_radius=0.16, major_segments=32, minor_segments=12)
        smooth(t)
        hub = prim("cyl", dark_steel, location=(0, 0, -0.45), rotation=(math.radians(90), 0, 0), radius=0.27,
                   depth=0.12, vertices=24)
        return [t, hub]

    def anvil():
        top = rounded_box(iron, (0, 0, -0.1), (0.5, 0.18, 0.1), 0.01, 1)
        horn = prim("cone", iron, location=(0.33, 0, -0.1), rotation=(0, math.radians(90), 0), radius1=0.06,
                    radius2=0.005, depth=0.18, vertices=16)
        waist = rounded_box(iron, (0, 0, -0.2), (0.22, 0.12, 0.12), 0.01, 1)
        foot = rounded_box(iron, (0, 0, -0.3), (0.36, 0.2, 0.08), 0.01, 1)
        grip = prim("cyl", steel, rotation=(0, math.radians(90), 0), radius=0.015, depth=0.4, vertices=10)
        return [top, horn, waist, foot, grip]

    def stone_sphere():
        s = prim("ico", stone, location=(0, 0, -0.22), radius=0.24, subdivisions=3)
        for i, v in enumerate(s.data.vertices):
            wobble = 1.0 + 0.04 * math.sin(i * 12.9898) * math.cos(i * 78.233)
            v.co = Vector((0, 0, -0.22)) + (v.co - Vector((0, 0, -0.22))) * wobble
        smooth(s)
        return [s]

    def log():
        trunk = prim("cyl", bark, rotation=(0, math.radians(90), 0), radius=0.14, depth=1.2, vertices=14)
        ends = [prim("cyl", wood, location=(s * 0.6, 0, 0), rotation=(0, math.radians(90), 0), radius=0.125,
                     depth=0.01, vertices=14) for s in (1, -1)]
        return [trunk] + ends

    def girder():
        objs = [rounded_box(orange, (0, 0, z), (1.6, 0.2, 0.025), 0.004, 1) for z in (0.11, -0.11)]
        objs.append(rounded_box(orange, (0, 0, 0), (1.6, 0.025, 0.2), 0.004, 1))
        return objs

    return {
        "pink_dumbbell": lambda: dumbbell(pink, steel, hex_plates=True),
        "steel_dumbbell": lambda: dumbbell(chrome, steel, plate_r=0.065, plate_w=0.04),
        "kettlebell": lambda: kettlebell(iron, iron),
        "medicine_ball": medicine_ball,
        "heavy_kettlebell": lambda: kettlebell(red, iron, scale=1.35),
        "plate": lambda: plate(iron, dark_steel, 0.22, 0.04),
        "short_barbell": lambda: barbell(steel, [blue], 0.9, 0.13),
        "sandbag": sandbag,
        "olympic_barbell": lambda: barbell(chrome, [red, blue, yellow], 1.6, 0.22),
        "tyre": tyre,
        "anvil": anvil,
        "stone": stone_sphere,
        "giant_plate": lambda: plate(green, iron, 0.45, 0.07),
        "log": log,
        "girder": girder,
        "golden_barbell": lambda: barbell(gold, [gold, gold], 1.4, 0.2),
    }


def items(out_dir, only=None):
    for name in item_models():
        if only and name not in only:
            continue
        reset_scene()
        parts = item_models()[name]()  # materials made anew in the new scene
        obj = join(parts, name)
        for p in obj.data.polygons:
            p.use_smooth = p.use_smooth or False
        export_glb(os.path.join(out_dir, "items", name + ".glb"), [obj])


# ---------------------------------------------------------------- gym


def world(paving, white, trunk, leaves):
    """Around the gym, things of every size a lifter passes as it grows: a
    town of streets, houses and trees, a city of towers, a ring of
    mountains and clouds. Nothing stands taller than 0.45 times its distance
    from the lifter, so from wherever the camera looks (it orbits the lifter
    and backs off as it grows, looking down a little) nothing comes between
    it and the lifter's feet; the clouds float behind and beside the lifter.
    The camera starts in front of the lifter (on -Y), so the tall things
    (towers, mountains) keep out of a wedge in front, where they would
    stand in the foreground. Everything lies within about a kilometre,
    which the camera's far plane always reaches. Built with "behind the
    lifter" on +Y, as the room."""
    rnd = random.Random(30)
    grass = material("grass", srgb("7cc25a"), roughness=0.95)
    house = material("house_wall", srgb("f3e3c3"), roughness=0.85)
    roof = material("roof", srgb("d0573f"), roughness=0.7)
    tower = material("tower", srgb("cfd8e3"), roughness=0.6)
    glass = material("tower_glass", srgb("4f7fc0"), metallic=0.5, roughness=0.25)
    rock = material("mountain", srgb("7f93a8"), roughness=0.95)
    road = material("road", srgb("a3a7ad"), roughness=0.9)
    objs = []
    limit = 0.45  # the tallest a thing may be, as a share of its distance

    def free(x, y, half):  # clear of the gym (x within 14 m, y from -18 to 6)
        return abs(x) > 14 + half or y > 6 + half or y < -18 - half

    def behind(a, wedge):  # an angle from +X out of the wedge of that many degrees in front
        return abs(math.degrees(math.atan2(math.sin(a + math.pi / 2), math.cos(a + math.pi / 2)))) > wedge / 2

    # the ground: a grid whose squares double in size outwards, so that no
    # triangle near the camera is kilometres wide (a browser's rasteriser
    # loses depth precision across one such); it reaches 60 km out, past
    # the view of a lifter thousands of feet tall
    steps = [0.0, 30.0, 60.0, 120.0, 240.0, 480.0, 960.0, 1920.0, 3840.0, 7680.0, 60000.0]
    lines = sorted({v * s for v in steps for s in (1, -1)})
    bm = bmesh.new()
    grid = [[bm.verts.new((x, y, -0.3)) for x in lines] for y in lines]
    for j in range(len(lines) - 1):
        for i in range(len(lines) - 1):
            bm.faces.new((grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], grid[j + 1][i]))
    ground_mesh = bpy.data.meshes.new("ground")
    bm.to_mesh(ground_mesh)
    bm.free()
    ground = bpy.data.objects.new("ground", ground_mesh)
    bpy.context.collection.objects.link(ground)
    set_material(ground, grass)
    objs.append(ground)
    # streets every 40 m out to 260 m, and paving round the gym
    objs.append(prim("cube", paving, location=(0, -6, -0.155), scale=(22, 22, 0.005)))
    for i in range(-6, 7):
        c = i * 40 + 20
        objs.append(prim("cube", road, location=(c, 0, -0.15), scale=(3, 260, 0.01)))
        objs.append(prim("cube", road, location=(0, c, -0.15), scale=(260, 3, 0.01)))
    # the blocks between them: houses near, towers further out
    for i in range(-6, 6):
        for j in range(-6, 6):
            cx, cy = i * 40 + 40, j * 40 + 40
            r = math.hypot(cx, cy)
            if r > 250 or not free(cx, cy, 18) or (r >= 130 and not behind(math.atan2(cy, cx), 80)):
                continue
            if r < 130:
                for dx, dy in ((-9, -9), (9, -9), (-9, 9), (9, 9)):
                    x, y = cx + dx + rnd.uniform(-2, 2), cy + dy + rnd.uniform(-2, 2)
                    w, d = rnd.uniform(7, 11), rnd.uniform(7, 11)
                    rr = math.hypot(x, y) - max(w, d) / 2
                    h = min(rnd.uniform(4.5, 8.0), limit * rr - 3.5)
                    if h < 3:
                        continue
                    objs.append(prim("cube", house, location=(x, y, h / 2 - 0.15), scale=(w / 2, d / 2, h / 2)))
                    # a pitched roof: a prism along X, its ridge up, its eaves on the walls
                    ridge = prim("cyl", roof, rotation=(0, math.radians(-90), 0), radius=2.2, depth=w + 0.6,
                                 vertices=3)
                    ridge.scale = (1, d / 3.6, 0.75)
                    ridge.location = (x, y, h - 0.15 + 1.1 * 0.75)
                    apply_all(ridge)
                    objs.append(ridge)
            else:
                w = rnd.uniform(16, 28)
                top = limit * (r - w) * rnd.uniform(0.35, 1.0)
                h = max(20.0, min(top, 110.0))
                objs.append(prim("cube", tower, location=(cx, cy, h / 2), scale=(w / 2, w / 2, h / 2)))
                for z in range(1, int(h / 16)):
                    objs.append(prim("cube", glass, location=(cx, cy, z * 16.0), scale=(w / 2 + 0.15, w / 2 + 0.15, 2.4)))
    # trees along the streets near the gym
    for _ in range(70):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(22, 200)
        x, y = r * math.cos(a), r * math.sin(a)
        if not free(x, y, 3):
            continue
        h = min(rnd.uniform(6, 10), limit * r - 1)
        objs.append(prim("cyl", trunk, location=(x, y, h * 0.2), radius=0.25 * h / 8, depth=h * 0.4, vertices=6))
        crown = prim("cone", leaves, location=(x, y, h * 0.62), radius1=h * 0.3, radius2=0, depth=h * 0.8, vertices=8)
        objs.append(crown)
    # the city: towers in a ring from 300 m to 650 m
    for _ in range(46):
        a, r = rnd.uniform(0, 2 * math.pi), rnd.uniform(300, 650)
        if not behind(a, 100):
            continue
        w = rnd.uniform(25, 55)
        h = min(rnd.uniform(90, 300), limit * (r - w))
        x, y = r * math.cos(a), r * math.sin(a)
        objs.append(prim("cube", tower if rnd.random() < 0.6 else glass, location=(x, y, h / 2),
                         scale=(w / 2, w / 2 * rnd.uniform(0.7, 1.3), h / 2)))
        objs.append(prim("cube", white, location=(x, y, h + 2.5), scale=(w / 3, w / 3, 2.5)))
    # mountains, snow-capped, in a ring from 760 m
    for k in range(28):
        a = 2 * math.pi * (k + rnd.uniform(-0.3, 0.3)) / 28
        if not behind(a, 150):
            continue
        r = rnd.uniform(760, 980)
        base = rnd.uniform(180, 300)
        h = min(rnd.uniform(240, 440), limit * (r - base * 0.5))
        x, y = r * math.cos(a), r * math.sin(a)
        objs.append(prim("cone", rock, location=(x, y, h / 2 - 1), rotation=(0, 0, rnd.uniform(0, 6.3)),
                         radius1=base, radius2=0, depth=h, vertices=7))
        cap = 0.3
        objs.append(prim("cone", white, location=(x, y, h * (1 - cap / 2) - 0.5), rotation=(0, 0, rnd.uniform(0, 6.3)),
                         radius1=base * cap * 1.04, radius2=0, depth=h * cap, vertices=7))
    # clouds behind and beside the lifter, from the height of the towers up
    for _ in range(22):
        a = math.radians(rnd.uniform(-20, 200))  # +Y (behind) is 90 degrees
        r = rnd.uniform(280, 950)
        z = rnd.uniform(300, 1300)
        x, y = r * math.cos(a), r * math.sin(a)
        size = rnd.uniform(50, 120)
        for p in range(3):
            puff = prim("ico", white, location=(x + (p - 1) * size * 0.8, y + rnd.uniform(-0.3, 0.3) * size,
                                                z + (0.25 if p == 1 else 0) * size),
                        scale=(1, 0.8, 0.5), radius=size * (0.8 if p != 1 else 1.0), subdivisions=1)
            smooth(puff)
            objs.append(puff)
    return objs


def gym(out_dir):
    """The room: a plank floor, a back wall with a mirror, windows and a
    door, side walls, a rubber mat under the lifter, a dumbbell rack, a
    bench, a plate tree and a few props; and the world around it (world()),
    which a lifter grows into. The lifter's spot is the origin and the
    game's camera looks at it from -Z in the file, so the back wall stands
    at +Z."""
    reset_scene()
    floor_a = material("floor_a", srgb("c89a6a"), roughness=0.55)
    floor_b = material("floor_b", srgb("b98b5c"), roughness=0.55)
    wall = material("wall", srgb("e9e1d3"), roughness=0.9)
    trim = material("wall_trim", srgb("39404d"), roughness=0.7)
    stripe = material("wall_stripe", srgb("e8692c"), roughness=0.8)
    mirror = material("mirror", srgb("b9d3e6"), metallic=1.0, roughness=0.05)
    glass = material("window_sky", srgb("a8d8f0"), roughness=0.2)
    frame = material("frame", srgb("f6f6f6"), roughness=0.5)
    door = material("door", srgb("8a5a3a"), roughness=0.6)
    mat = material("rubber_mat", srgb("2d3038"), roughness=0.95)
    rack = material("rack_metal", srgb("3a3f4a"), metallic=0.7, roughness=0.4)
    bench_pad = material("bench_pad", srgb("c8323a"), roughness=0.7)
    chrome = material("gym_chrome", srgb("d8dbe0"), metallic=1.0, roughness=0.2)
    iron = material("gym_iron", srgb("2b2c30"), metallic=0.6, roughness=0.55)
    plant = material("plant", srgb("3f9a4a"), roughness=0.8)
    pot = material("pot", srgb("e8e2d6"), roughness=0.6)
    objs = []

    back_y = 4.0  # the back wall's face, behind the lifter
    width, height, depth = 24.0, 9.0, 20.0
    # floor planks, alternating in tone along X
    plank = 0.9
    n = int(width / plank)
    for i in range(n):
        x = -width / 2 + (i + 0.5) * plank
        objs.append(prim("cube", floor_a if i % 2 == 0 else floor_b, location=(x, back_y - depth / 2, -0.05),
                         scale=(plank / 2 - 0.004, depth / 2, 0.05)))
    # walls
    objs.append(prim("cube", wall, location=(0, back_y + 0.1, height / 2), scale=(width / 2, 0.1, height / 2)))
    for s in (1, -1):
        objs.append(prim("cube", wall, location=(s * width / 2, back_y - depth / 2, height / 2),
                         scale=(0.1, depth / 2, height / 2)))
    objs.append(prim("cube", trim, location=(0, back_y - 0.02, 0.06), scale=(width / 2, 0.03, 0.06)))  # skirting
    objs.append(prim("cube", stripe, location=(0, back_y - 0.01, 1.35), scale=(width / 2, 0.02, 0.08)))
    objs.append(prim("cube", trim, location=(0, back_y - 0.01, 1.2), scale=(width / 2, 0.02, 0.03)))
    # mirror behind the lifter
    objs.append(prim("cube", frame, location=(0, back_y - 0.03, 1.55), scale=(1.6, 0.03, 1.1)))
    objs.append(prim("cube", mirror, location=(0, back_y - 0.06, 1.55), scale=(1.52, 0.02, 1.02)))
    # windows high up on either side
    for x in (-3.6, 3.6, -7.2, 7.2):
        objs.append(prim("cube", frame, location=(x, back_y - 0.03, 2.6), scale=(0.75, 0.03, 0.85)))
        objs.append(prim("cube", glass, location=(x, back_y - 0.06, 2.6), scale=(0.68, 0.02, 0.78)))
        objs.append(prim("cube", frame, location=(x, back_y - 0.08, 2.6), scale=(0.03, 0.02, 0.78)))
        objs.append(prim("cube", frame, location=(x, back_y - 0.08, 2.6), scale=(0.68, 0.02, 0.03)))
    # a door of a known size (0.9 m by 2.1 m), to the right of the mirror
    objs.append(prim("cube", frame, location=(-2.3, back_y - 0.03, 1.1), scale=(0.5, 0.03, 1.1)))
    objs.append(prim("cube", door, location=(-2.3, back_y - 0.06, 1.05), scale=(0.45, 0.03, 1.05)))
    objs.append(prim("sphere", chrome, location=(-1.98, back_y - 0.11, 1.0), radius=0.035, segments=10, ring_count=6))
    # rubber mat under the lifter
    objs.append(rounded_box(mat, (0, 0, 0.01), (2.2, 1.6, 0.02), 0.008, 1))
    # dumbbell rack (on the lifter's right once the room is turned)
    rx, ry = 2.0, 2.6
    for sx in (-0.7, 0.7):
        for sy in (-0.25, 0.25):
            objs.append(prim("cube", rack, location=(rx + sx, ry + sy, 0.45), scale=(0.025, 0.025, 0.45)))
    for z in (0.45, 0.85):
        for sy in (-0.25, 0.25):
            objs.append(prim("cube", rack, location=(rx, ry + sy, z), scale=(0.72, 0.03, 0.02)))
    for z in (0.5, 0.9):
        for j in range(5):
            x = rx - 0.56 + j * 0.28
            for part in dumbbell(iron, chrome, length=0.4, plate_r=0.07 + 0.01 * j, plate_w=0.06, hex_plates=True):
                part.rotation_euler = (0, 0, math.radians(90))
                part.location = (x, ry, z + 0.08)
                apply_all(part)
                objs.append(part)
    # flat bench on the right
    bx, by = -1.9, 0.8
    objs.append(rounded_box(bench_pad, (bx, by, 0.45), (0.32, 1.2, 0.08), 0.03, 2))
    for y in (-0.45, 0.45):
        objs.append(prim("cube", rack, location=(bx, by + y, 0.21), scale=(0.03, 0.03, 0.21)))
        objs.append(prim("cube", rack, location=(bx, by + y, 0.02), scale=(0.2, 0.04, 0.02)))
    # plate tree behind the bench
    tx, ty = -3.2, 2.4
    objs.append(prim("cyl", rack, location=(tx, ty, 0.6), radius=0.03, depth=1.2, vertices=10))
    objs.append(prim("cyl", rack, location=(tx, ty, 0.03), radius=0.3, depth=0.06, vertices=16))
    for j, z in enumerate((0.3, 0.6, 0.9)):
        part = prim("cyl", iron, location=(tx, ty - 0.08, z), rotation=(math.radians(90), 0, 0),
                    radius=0.26 - 0.05 * j, depth=0.05, vertices=24)
        objs.append(part)
    # a kettlebell pair and a plant
    for x in (3.4, 3.75):
        for part in kettlebell(iron, iron, scale=1.2):
            part.location = (x, 1.4, 0.27)
            apply_all(part)
            objs.append(part)
    for x in (5.0, -5.0):
        objs.append(prim("cyl", pot, location=(x, 3.3, 0.25), radius=0.25, depth=0.5, vertices=16))
        leaves = prim("ico", plant, location=(x, 3.3, 0.95), radius=0.45, subdivisions=2)
        smooth(leaves)
        objs.append(leaves)
    objs += world(wall, frame, door, plant)
    room = join(objs, "Gym")
    # built with the back wall on +Y; turned so that it is behind the lifter,
    # who faces +Y (the camera's side)
    room.rotation_euler = (0, 0, math.pi)
    apply_all(room)
    export_glb(os.path.join(out_dir, "gym.glb"), [room])
    return room


# ---------------------------------------------------------------- check renders


def render_check(path, objs, target, distance, height=0.0):
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.samples = 12
    scene.cycles.use_denoising = False
    scene.render.resolution_x = 480
    scene.render.resolution_y = 640
    world = bpy.data.worlds.new("w")
    world.color = (0.6, 0.62, 0.66)
    scene.world = world
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.55, 0.58, 0.64, 1)
    cam_data = bpy.data.cameras.new("cam")
    cam = bpy.data.objects.new("cam", cam_data)
    bpy.context.collection.objects.link(cam)
    cam.location = Vector(target) + Vector((0.0, distance, height))
    direction = Vector(target) - cam.location
    cam.rotation_euler = direction.to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam
    sun_data = bpy.data.lights.new("sun", "SUN")
    sun_data.energy = 3.0
    sun = bpy.data.objects.new("sun", sun_data)
    sun.rotation_euler = (math.radians(50), math.radians(20), math.radians(150))
    bpy.context.collection.objects.link(sun)
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    bpy.data.objects.remove(cam)
    bpy.data.objects.remove(sun)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not argv:
        raise SystemExit("usage: generate.py OUT_DIR [--render DIR] [--only NAME...]")
    out_dir = os.path.abspath(argv[0])
    render_dir = None
    only = None
    if "--render" in argv:
        render_dir = os.path.abspath(argv[argv.index("--render") + 1])
    if "--only" in argv:
        only = set(argv[argv.index("--only") + 1:])
    for kind in ("male", "female"):
        if only and kind not in only:
            continue
        rig, body, clothes, det = character(kind, out_dir)
        if render_dir:
            for weight, frame, tag in ((0.0, 0, "rest"), (1.0, 0, "muscle")):
                for o in (body, clothes):
                    o.data.shape_keys.key_blocks["muscle"].value = weight
                render_check(os.path.join(render_dir, "%s_%s.png" % (kind, tag)), [], (0, 0, 0.9), -3.6, 0.3)
            # mid-lift: the press of the left arm at its top (each clip on its
            # own, not the NLA tracks mixed)
            for track in rig.animation_data.nla_tracks:
                track.mute = True
            rig.animation_data.action = bpy.data.actions["Boy_nangta_2"]
            bpy.context.scene.frame_set(10)
            render_check(os.path.join(render_dir, "%s_press.png" % kind), [], (0, 0, 1.0), -3.6, 0.3)
            for pb in rig.pose.bones:
                pb.rotation_quaternion = Quaternion()
            rig.animation_data.action = bpy.data.actions["Boy_nangta_L_1"]
            bpy.context.scene.frame_set(9)
            render_check(os.path.join(render_dir, "%s_curl.png" % kind), [], (0, 0, 1.0), -3.6, 0.3)
    items(out_dir, only)
    if render_dir:
        for name in item_models():
            if only and name not in only:
                continue
            reset_scene()
            parts = item_models()[name]()
            obj = join(parts, name)
            size = max(obj.dimensions) or 1.0
            c = sum((Vector(v) for v in obj.bound_box), Vector()) / 8
            render_check(os.path.join(render_dir, "item_%s.png" % name), [], obj.matrix_world @ c, size * 1.8,
                         size * 0.6)
    if not only or "gym" in only:
        gym(out_dir)
        if render_dir:
            render_check(os.path.join(render_dir, "gym.png"), [], (0, 0, 1.2), 6.0, 0.8)


main()
