#version 300 es
// The sky seen along each pixel's view direction: haze at the horizon and
// below it (where the ground fades into the distance, the colour the mesh
// shader's fog fades to), the zenith's colour above, and stars that come
// out as the camera climbs into space. The colours for the camera's
// altitude come from the renderer (frontend/Atmosphere.h).
precision highp float;
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_eye;
uniform vec3 u_zenith;
uniform vec3 u_haze;
uniform float u_stars;
out vec4 o_colour;

float hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void main() {
    vec4 far = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_eye);
    float up = dir.y;
    float t = smoothstep(-0.02, 0.5, up);
    vec3 colour = mix(u_haze, u_zenith, sqrt(t));
    // A brighter band just over the horizon.
    colour += (1.0 - t) * smoothstep(-0.05, 0.02, up) * 0.06;
    vec3 cell = floor(dir * 220.0);
    float star = step(0.9975, hash(cell)) * (0.5 + 0.5 * hash(cell + 7.0));
    colour += vec3(star * u_stars * smoothstep(-0.05, 0.15, up));
    o_colour = vec4(min(colour, vec3(1.0)), 1.0);
}
