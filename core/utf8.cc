#include "utf8.h"

namespace cdf {

namespace {

bool is_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool is_valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the character and the range of its second byte,
        // which rules out overlong forms, surrogates and code points above
        // U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if (!is_continuation(static_cast<unsigned char>(text[i + k])))
                return false;
        i += length;
    }
    return true;
}

std::string_view cut_text(std::string_view text, std::size_t size)
{
    if (text.size() <= size)
        return text;
    std::size_t cut = size;
    // Only a cut before a continuation byte may move, and only in UTF-8.
    if (is_continuation(static_cast<unsigned char>(text[cut])) && is_valid_utf8(text))
        while (cut > 0 && is_continuation(static_cast<unsigned char>(text[cut])))
            --cut;
    return text.substr(0, cut);
}

} // namespace cdf
