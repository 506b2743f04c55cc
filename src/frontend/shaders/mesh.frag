#version 300 es
// A key light from the upper front left with a shadow map (four filtered
// taps), a sky-and-floor ambient, and a highlight whose size follows the
// material's roughness and whose colour its metalness. Faces seen from
// behind are lit as their fronts would be.
precision highp float;
precision mediump sampler2DShadow;
in vec3 v_normal;
in vec3 v_world;
in vec4 v_shadow;
uniform vec3 u_eye;
uniform vec3 u_toLight;
uniform vec4 u_colour;
uniform float u_metallic;
uniform float u_roughness;
uniform bool u_receiveShadow;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowTexel;
out vec4 o_colour;

float lightSeen() {
    if (!u_receiveShadow) return 1.0;
    vec3 s = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float d = s.z - 0.0015;
    float t = u_shadowTexel;
    float sum = texture(u_shadowMap, vec3(s.xy + vec2(-t, -t), d)) + texture(u_shadowMap, vec3(s.xy + vec2(t, -t), d)) +
                texture(u_shadowMap, vec3(s.xy + vec2(-t, t), d)) + texture(u_shadowMap, vec3(s.xy + vec2(t, t), d));
    return sum * 0.25;
}

void main() {
    vec3 toEye = normalize(u_eye - v_world);
    // A normal squashed to nothing (a skin fold) faces the eye.
    vec3 n = dot(v_normal, v_normal) > 1e-12 ? normalize(v_normal) : toEye;
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 base = u_colour.rgb;
    float seen = lightSeen();
    float lit = max(dot(n, u_toLight), 0.0) * mix(0.1, 1.0, seen);
    // Ambient: a warm floor bounce below, a cool sky above.
    vec3 ambient = mix(vec3(0.36, 0.31, 0.27), vec3(0.45, 0.48, 0.55), n.y * 0.5 + 0.5) * mix(0.8, 1.0, seen);
    vec3 diffuse = base * (ambient + vec3(1.0, 0.96, 0.9) * 0.75 * lit) * (1.0 - 0.5 * u_metallic);
    vec3 h = normalize(u_toLight + toEye);
    float shininess = mix(48.0, 4.0, u_roughness);
    float spec = pow(max(dot(n, h), 0.0), shininess) * (1.0 - u_roughness) * 0.6 * lit;
    vec3 specColour = mix(vec3(0.5), base * 1.6, u_metallic);
    // A soft rim from behind keeps the figure clear of the wall.
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.18;
    vec3 colour = diffuse + specColour * spec + vec3(rim);
    o_colour = vec4(min(colour, vec3(1.0)), u_colour.a);
}
