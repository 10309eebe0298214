// Letter case in the host language: names, keywords and type names match
// without regard to case. Only ASCII letters fold, so a comparison never
// depends on the process locale.
#ifndef TAVORA_DEVHOST_LANGUAGE_NAMES_H
#define TAVORA_DEVHOST_LANGUAGE_NAMES_H

#include <cstddef>
#include <string>
#include <string_view>

namespace tavhost {

constexpr char LowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperASCII(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerASCII(c);
    return lower;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerASCII(a[i]) != LowerASCII(b[i])) return false;
    return true;
}

}  // namespace tavhost

#endif
