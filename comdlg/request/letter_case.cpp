#include "request/letter_case.h"

#include <clocale>
#include <cwctype>

#include <locale.h>

namespace comdlg {

namespace {

// A UTF-8 locale of our own, so that folding does not follow the one the
// program runs in; null where the system has none.
class CaseLocale {
public:
    CaseLocale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
    ~CaseLocale()
    {
        if (locale_)
            freelocale(locale_);
    }
    CaseLocale(const CaseLocale &) = delete;
    CaseLocale &operator=(const CaseLocale &) = delete;
    uint32_t lower(uint32_t c) const
    {
        return locale_ ? static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), locale_)) : c;
    }

private:
    locale_t locale_;
};

const CaseLocale &case_locale()
{
    static const CaseLocale locale;
    return locale;
}

bool continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The code point of the well-formed UTF-8 character at `at` and its size,
// or size 0: no overlong forms, no surrogates, nothing above U+10FFFF.
FoldedCharacter decode(std::string_view text, size_t at)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    unsigned char lead = byte(0);
    size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (size == 0 || lead > 0xF4 || at + size > text.size())
        return {0, 0};
    uint32_t value = lead & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) {
        if (!continuation(byte(i)))
            return {0, 0};
        value = value << 6 | (byte(i) & 0x3F);
    }
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[size] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {0, 0};
    return {size, value};
}

// Above every code point, so that a stray byte equals only itself.
constexpr uint32_t stray_byte = 0x110000;

} // namespace

FoldedCharacter fold_non_ascii(std::string_view text, size_t at)
{
    FoldedCharacter c = decode(text, at);
    if (c.size == 0)
        return {1, stray_byte + static_cast<unsigned char>(text[at])};
    return {c.size, case_locale().lower(c.value)};
}

namespace {

// Compares prefix with text's start; true when prefix runs out first or
// together with text (and, if whole, text runs out too).
bool folded_start(std::string_view text, std::string_view prefix, bool whole)
{
    size_t i = 0, j = 0;
    while (i < text.size() && j < prefix.size()) {
        if (text[i] == prefix[j] && static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            ++j;
            continue;
        }
        FoldedCharacter a = folded_character(text, i), b = folded_character(prefix, j);
        if (a.value != b.value)
            return false;
        i += a.size;
        j += b.size;
    }
    return j == prefix.size() && (!whole || i == text.size());
}

} // namespace

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    return folded_start(a, b, true);
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return folded_start(text, prefix, false);
}

CaseMatches::CaseMatches(const std::vector<std::string_view> &targets)
    : targets_(targets), found_(targets.size())
{
    firsts_.reserve(targets.size());
    for (std::string_view target : targets)
        firsts_.push_back(target.empty() ? UINT32_MAX : folded_character(target, 0).value);
    // An ASCII byte folds to itself or its lower case; a character beyond
    // ASCII may fold to an ASCII letter (the Kelvin sign to 'k').
    for (int byte = 0; byte < 256; ++byte) {
        auto c = static_cast<char>(byte);
        bool ascii = byte < 0x80;
        for (uint32_t first : firsts_)
            may_start_[byte] = may_start_[byte] || !ascii || first == static_cast<unsigned char>(ascii_lower(c));
    }
}

} // namespace comdlg
