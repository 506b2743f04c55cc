#version 300 es
// Every mesh: the muscle shape added by u_morph (offsets at full weight),
// then, built with SKINNED, skinned through up to four of the skeleton's
// joint matrices (each already in world space), or else moved rigidly by
// u_model. The two are separate builds rather than a branch: a software
// rasteriser runs both sides of a branch, and most vertices (the room's)
// are rigid. The same shader draws the key light's depth pass, whose
// u_viewProj is the light's.
// The light's projection is orthographic, so the map coordinates are an
// affine function of the position and interpolate exactly across a face:
// they are made here once a vertex rather than once a pixel.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_morphPosition;
layout(location = 3) in vec3 a_morphNormal;
layout(location = 4) in uvec4 a_joints;
layout(location = 5) in vec4 a_weights;
#ifdef SKINNED
const int MAX_JOINTS = 32;
uniform mat4 u_joints[MAX_JOINTS];
#else
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
#endif
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform float u_morph;
// How far a surface is looked up in the shadow map in front of itself, along
// its normal, in world units (a texel and a half of the map): a surface
// turned almost along the light then never shadows itself in streaks.
uniform float u_shadowOffset;
out vec3 v_normal;
out vec3 v_world;
out vec3 v_shadow;
// Against acne: a surface is compared a little in front of itself.
const float SHADOW_BIAS = 0.0015;
void main() {
    vec3 p = a_position + a_morphPosition * u_morph;
    vec3 n = a_normal + a_morphNormal * u_morph;
#ifdef SKINNED
    mat4 skin = a_weights.x * u_joints[a_joints.x] + a_weights.y * u_joints[a_joints.y] +
                a_weights.z * u_joints[a_joints.z] + a_weights.w * u_joints[a_joints.w];
    vec4 world = skin * vec4(p, 1.0);
    v_normal = mat3(skin) * n;
#else
    vec4 world = u_model * vec4(p, 1.0);
    v_normal = u_normalMatrix * n;
#endif
    v_world = world.xyz;
    float length2 = dot(v_normal, v_normal);
    vec3 out_ = length2 > 1e-12 ? v_normal * inversesqrt(length2) * u_shadowOffset : vec3(0.0);
    v_shadow = (u_lightViewProj * (world + vec4(out_, 0.0))).xyz * 0.5 + 0.5 - vec3(0.0, 0.0, SHADOW_BIAS);
    gl_Position = u_viewProj * world;
}
