#include "platform/FileBytes.h"

#include <fstream>
#include <sstream>

namespace engine {

Result<std::string> readFileBytes(const std::filesystem::path& file, const std::string& what) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return Error{what + " is a folder, not a file"};
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return Error{what + " cannot be read (missing, or it cannot be opened)"};
    const std::streamoff size = in.tellg();
    std::string bytes;
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(bytes.data(), size);
        if (in.gcount() != size) return Error{what + " cannot be read (read error)"};
    } else {
        in.clear();
        in.seekg(0);
        std::ostringstream copy;
        copy << in.rdbuf();
        if (in.bad()) return Error{what + " cannot be read (read error)"};
        bytes = copy.str();
    }
    return bytes;
}

} // namespace engine
