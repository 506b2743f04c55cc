#include "platform/FileBytes.h"

#include <cstdio>
#include <memory>

namespace engine {

// stdio rather than a stream: one read of the whole file, and in the
// browser far less code to compile at start.
Result<std::string> readFileBytes(const std::filesystem::path& file, const std::string& what) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return Error{what + " is a folder, not a file"};
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return Error{what + " cannot be read (missing, or it cannot be opened)"};
    std::string bytes;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        if (std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size())
            return Error{what + " cannot be read (read error)"};
    }
    // A file whose size is not known ahead (a pipe), or that grew: read on to its end.
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) bytes.append(chunk, n);
    if (std::ferror(in.get())) return Error{what + " cannot be read (read error)"};
    return bytes;
}

} // namespace engine
