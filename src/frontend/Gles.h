#pragma once
// The graphics library of the window and the browser builds: OpenGL ES 3.0,
// which WebGL 2 matches. Only calls both offer are used (no buffer mapping,
// no geometry or compute shaders), and shaders are `#version 300 es`.

#include <GLES3/gl3.h>
