// iron-bake-font-atlas FONT OUT: bakes the game's signed-distance font atlas
// from a TrueType/OpenType file and writes it as the file the game starts
// on (frontend::FontAtlas::baked). scripts/make-font-atlas runs it on the
// shipped font; the frontend's tests check that the committed atlas is what
// it bakes.
#include "frontend/FontAtlas.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: iron-bake-font-atlas FONT OUT\n");
        return 2;
    }
    auto atlas = frontend::FontAtlas::load(argv[1]);
    if (!atlas) {
        std::fprintf(stderr, "iron-bake-font-atlas: %s\n", atlas.error().message.c_str());
        return 1;
    }
    const std::string bytes = (*atlas)->baked();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "iron-bake-font-atlas: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
