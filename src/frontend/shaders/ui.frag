#version 300 es
// Shapes are distance fields in framebuffer pixels, so their edges are
// smooth at any scale. Glyphs come from the font atlas's distance field and
// are cut at `edge` (v_params.w) with one framebuffer pixel of smoothing.
// The icon atlas holds premultiplied colours (so its mipmaps blend right).
precision mediump float;
in vec2 v_local;
in vec2 v_half;
in vec4 v_colour;
in vec2 v_uv;
in vec4 v_params;
in vec4 v_border;
uniform sampler2D u_font;
uniform sampler2D u_pictures;
uniform sampler2D u_icons;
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
float shapeDistance(int shape, vec2 p, float m) {
    if (shape == 1 || shape == 6) return roundedBox(p, v_half, min(v_params.y, m));
    if (shape == 2 || shape == 7) return length(p) - m;
    return star5(p - vec2(0.0, m * 0.08), m, 0.45);
}
void main() {
    int shape = int(v_params.x + 0.5);
    vec4 c = v_colour;
    if (shape == 0) { o_colour = c; return; }
    if (shape == 4) {
        float d = texture(u_font, v_uv).r;
        float edge = v_params.w;
        // One framebuffer pixel of smoothing; a bolder cut (a shadow) is softer.
        float w = max(length(vec2(dFdx(d), dFdy(d))), 1e-4) * (edge < 0.45 ? 2.5 : 1.0);
        o_colour = vec4(c.rgb, c.a * clamp((d - edge) / w + 0.5, 0.0, 1.0));
        return;
    }
    if (shape == 5) { o_colour = c * texture(u_pictures, v_uv); return; }
    if (shape == 8) {
        vec4 t = texture(u_icons, v_uv);
        o_colour = vec4(t.rgb / max(t.a, 0.004), t.a) * c;
        return;
    }
    float m = min(v_half.x, v_half.y);
    if (shape == 9) {
        // The rim, kept where the angle from the top, clockwise, is within
        // the share v_params.w of a turn; the cut is smoothed over a pixel.
        float t = v_params.y;
        float rim = abs(length(v_local) - (m - t * 0.5)) - t * 0.5;
        float a = atan(v_local.x, v_local.y);
        float turn = (a < 0.0 ? a + 6.2831853 : a) / 6.2831853;
        float cut = (v_params.w - turn) * 6.2831853 * max(length(v_local), 1.0);
        float keep = v_params.w >= 1.0 ? 1.0 : clamp(cut + 0.5, 0.0, 1.0);
        o_colour = vec4(c.rgb, c.a * clamp(0.5 - rim, 0.0, 1.0) * keep);
        return;
    }
    float d = shapeDistance(shape, v_local, m);
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    if (shape >= 6) {
        // A raised key: lighter towards the top, and a highlight along its
        // top edge (the face less the face moved down).
        float t = clamp(v_local.y / v_half.y, -1.0, 1.0) * 0.5 + 0.5;
        c.rgb *= 0.88 + 0.2 * t;
        float lift = max(1.0, m * 0.14);
        float below = shapeDistance(shape, v_local + vec2(0.0, lift), m);
        float band = clamp(0.5 - d, 0.0, 1.0) * clamp(0.5 + below, 0.0, 1.0);
        c.rgb = mix(c.rgb, vec3(1.0), 0.3 * band);
    }
    float bw = v_params.z;
    if (bw > 0.0) c = mix(v_border, c, clamp(0.5 - (d + bw), 0.0, 1.0));
    o_colour = vec4(c.rgb, c.a * coverage);
}
