#version 300 es
// The meshes: a body morphs between its two shapes by u_morph, in world space.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_morphPosition;
layout(location = 3) in vec3 a_morphNormal;
layout(location = 4) in vec4 a_colour;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
uniform float u_morph;
uniform vec4 u_tint;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_colour;
void main() {
    vec3 p = a_position + (a_morphPosition - a_position) * u_morph;
    vec3 n = a_normal + (a_morphNormal - a_normal) * u_morph;
    vec4 world = u_model * vec4(p, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * n;
    v_colour = a_colour * u_tint;
    gl_Position = u_viewProj * world;
}
