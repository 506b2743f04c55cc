// tinygltf's implementation, compiled once here. The game's art has no
// images (materials are plain factors), so tinygltf's image decoding and
// writing are left out, and so is reading files next to a model: a .glb
// carries everything in itself.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
