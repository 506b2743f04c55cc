#version 300 es
// A directional light from the upper front left and an ambient light. The
// meshes are lit from both sides, so a face seen from behind is lit as its
// front would be.
precision mediump float;
in vec3 v_normal;
in vec3 v_world;
in vec4 v_colour;
uniform vec3 u_eye;
out vec4 o_colour;
void main() {
    vec3 n = normalize(v_normal);
    if (dot(n, u_eye - v_world) < 0.0) n = -n;
    vec3 toLight = normalize(vec3(-0.45, 0.8, -0.55));
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 lit = v_colour.rgb * (0.42 + 0.68 * diffuse);
    o_colour = vec4(min(lit, vec3(1.0)), v_colour.a);
}
