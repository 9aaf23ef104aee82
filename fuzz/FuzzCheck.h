#pragma once

// Shared by the fuzz targets: printing bytes readably and stopping on a broken
// law. abort() makes libFuzzer save the input that broke it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace mnemox::fuzz {

// The bytes between double quotes, with \\, \" and every byte outside
// 0x20-0x7E written as \xHH.
inline std::string Escaped(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\\' || b == '"') {
            out.push_back('\\');
            out.push_back(c);
        } else if (b >= 0x20 && b <= 0x7E) {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    out.push_back('"');
    return out;
}

// The whole fuzz input, kept so that a failure can show it.
struct Input {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    std::string_view Bytes() const
    {
        return {reinterpret_cast<const char*>(data), size};
    }
};

[[noreturn]] inline void Fail(const Input& input, const char* law, const std::string& detail)
{
    std::fprintf(stderr, "\n*** broken law: %s\n*** %s\n*** input (%zu bytes): %s\n", law,
                 detail.c_str(), input.size, Escaped(input.Bytes()).c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace mnemox::fuzz
