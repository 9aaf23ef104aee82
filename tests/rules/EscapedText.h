#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace mnemox::test {

// A text in a form fit for a failure message: printable ASCII stays, a
// backslash is doubled, every other byte is written as \xNN.
inline std::string Escaped(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\\') {
            out += "\\\\";
        } else if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            char buffer[5];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(b));
            out += buffer;
        }
    }
    out += '"';
    return out;
}

}  // namespace mnemox::test
