#version 300 es
// The UI: quads in screen pixels, with each shape's local position, half size,
// colours and parameters passed on to the fragment shader.
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec2 a_half;
layout(location = 3) in vec4 a_colour;
layout(location = 4) in vec2 a_uv;
layout(location = 5) in vec4 a_params;
layout(location = 6) in vec4 a_border;
uniform vec2 u_screen;
out vec2 v_local;
out vec2 v_half;
out vec4 v_colour;
out vec2 v_uv;
out vec4 v_params;
out vec4 v_border;
void main() {
    v_local = a_local;
    v_half = a_half;
    v_colour = a_colour;
    v_uv = a_uv;
    v_params = a_params;
    v_border = a_border;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
