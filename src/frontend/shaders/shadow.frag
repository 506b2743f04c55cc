#version 300 es
// The key light's depth pass: only the depth is kept.
precision mediump float;
void main() {}
