// The development host's declaration parser on any text, as a method and as a
// constant. A rejected text has an error at an offset inside it, named at the
// end of the message. An accepted one, written out in its normalized form,
// parses again to the same declaration: that form is what the host lists and
// matches plug-in members by.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "check.h"
#include "language/declaration.h"

namespace {

void CheckError(const tavhost::DeclarationError& error, std::string_view text) {
    FUZZ_CHECK(error.offset <= text.size());
    const std::string tail = "at offset " + std::to_string(error.offset);
    FUZZ_CHECK(error.message.size() >= tail.size() &&
               error.message.compare(error.message.size() - tail.size(), tail.size(), tail) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto method = tavhost::ParseMethodDeclaration(text);
    if (const auto* error = std::get_if<tavhost::DeclarationError>(&method)) {
        CheckError(*error, text);
    } else {
        const auto& declaration = std::get<tavhost::Declaration>(method);
        const std::string canonical = tavhost::CanonicalText(declaration);
        const auto again = tavhost::ParseMethodDeclaration(canonical);
        FUZZ_CHECK(std::holds_alternative<tavhost::Declaration>(again));
        const auto& reparsed = std::get<tavhost::Declaration>(again);
        FUZZ_CHECK(tavhost::CanonicalText(reparsed) == canonical);
        FUZZ_CHECK(tavhost::SameSignature(reparsed, declaration));
        FUZZ_CHECK(tavhost::SignatureKey(reparsed) == tavhost::SignatureKey(declaration));
    }

    const auto constant = tavhost::ParseConstantDeclaration(text);
    if (const auto* error = std::get_if<tavhost::DeclarationError>(&constant)) {
        CheckError(*error, text);
    } else {
        const std::string canonical = tavhost::CanonicalText(std::get<tavhost::ConstantDeclaration>(constant));
        const auto again = tavhost::ParseConstantDeclaration(canonical);
        FUZZ_CHECK(std::holds_alternative<tavhost::ConstantDeclaration>(again));
        FUZZ_CHECK(tavhost::CanonicalText(std::get<tavhost::ConstantDeclaration>(again)) == canonical);
    }
    return 0;
}
