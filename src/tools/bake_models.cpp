// iron-bake-models IN OUT: reads every .glb under the folder IN and writes
// it baked (platform/BakedModel.h) under OUT, at the same relative path with
// the extensions .model and .mesh (its geometry). The web build runs it on assets/models and ships
// the baked files in place of the .glb ones. A file that cannot be read or
// written stops it with a message naming the file (status 1), so a damaged
// model fails the build instead of reaching a phone.
#include "platform/BakedModel.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: iron-bake-models IN_FOLDER OUT_FOLDER\n");
        return 2;
    }
    const fs::path in = argv[1], out = argv[2];
    std::error_code ec;
    if (!fs::is_directory(in, ec)) {
        std::fprintf(stderr, "iron-bake-models: %s is not a folder\n", in.string().c_str());
        return 2;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(in, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".glb") files.push_back(it->path());
    if (ec) {
        std::fprintf(stderr, "iron-bake-models: %s cannot be listed: %s\n", in.string().c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        auto model = engine::loadModel(file);
        if (!model) {
            std::fprintf(stderr, "iron-bake-models: %s\n", model.error().message.c_str());
            return 1;
        }
        fs::path target = out / fs::relative(file, in);
        target.replace_extension(engine::BAKED_MODEL_EXTENSION);
        fs::create_directories(target.parent_path(), ec);
        const engine::BakedModel baked = engine::bakeModel(*model);
        for (const auto& [path, bytes] : {std::pair{target, &baked.model}, std::pair{engine::bakedGeometryFile(target), &baked.geometry}}) {
            std::ofstream o(path, std::ios::binary | std::ios::trunc);
            o.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
            o.close();
            if (!o) {
                std::fprintf(stderr, "iron-bake-models: %s: cannot be written\n", path.string().c_str());
                return 1;
            }
        }
    }
    return 0;
}
