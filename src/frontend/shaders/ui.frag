#version 300 es
// Shapes are distance fields in framebuffer pixels, so their edges are
// smooth at any scale.
precision mediump float;
in vec2 v_local;
in vec2 v_half;
in vec4 v_colour;
in vec2 v_uv;
in vec4 v_params;
in vec4 v_border;
uniform sampler2D u_font;
uniform sampler2D u_pictures;
out vec4 o_colour;
float roundedBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float star5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
void main() {
    int shape = int(v_params.x + 0.5);
    vec4 c = v_colour;
    if (shape == 0) { o_colour = c; return; }
    if (shape == 4) { o_colour = vec4(c.rgb, c.a * texture(u_font, v_uv).r); return; }
    if (shape == 5) { o_colour = c * texture(u_pictures, v_uv); return; }
    float m = min(v_half.x, v_half.y);
    float d;
    if (shape == 1) d = roundedBox(v_local, v_half, min(v_params.y, m));
    else if (shape == 2) d = length(v_local) - m;
    else d = star5(v_local - vec2(0.0, m * 0.08), m, 0.45);
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    float bw = v_params.z;
    if (bw > 0.0) c = mix(v_border, c, clamp(0.5 - (d + bw), 0.0, 1.0));
    o_colour = vec4(c.rgb, c.a * coverage);
}
